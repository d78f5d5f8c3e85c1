/*
 * Checks the editing of a meet's events, from whole-list actions such as adding, duplicating and
 * deleting down to writes to single table cells. Tests put entries and results into the fixture
 * first; start() then stores them with two meets and builds the editor and the table on the same
 * store. The editor decides which events are shown and acted on, asks through a hook that the
 * fixture answers, and removal also touches the entries and swims linked to the events. The table
 * looks events up by id and writes cell edits back, applying rules such as the one for diving.
 * Outcomes are judged by the stored events, the store's revision and the name of the undo step.
 */
#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "platform/user_defaults.h"
#include "store/store_presenter.h"
#include "ui/time_field_model.h"
#include "views/meets/event_choices.h"
#include "views/meets/event_list_edits.h"
#include "views/meets/events_table_model.h"
#include "views/meets/meet_events_editor_model.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>

namespace qvl {
namespace {

using test::eventOf;
using test::meetOn;

MeetEvent lettered(EventKind kind, qint64 number, const QString& letter)
{
    MeetEvent event = eventOf(kind, number);
    event.letter = letter;
    return event;
}

// The two ids are taken as they come, without a check that they belong together. The tests use
// this to give another meet an entry with the same event id.
MeetEntry entryInto(const QUuid& meetID, const QUuid& eventID)
{
    MeetEntry entry;
    entry.meetID = meetID;
    entry.eventID = eventID;
    return entry;
}

// The swim holds both the link to its event and its own number, stroke and distance, so it still
// says what was swum after the link is cut. Stroke, distance and time are fixed here and do not
// follow the event.
SwimResult swimOf(const QUuid& meetID, const MeetEvent& event)
{
    SwimResult result = test::resultAt(meetID);
    result.eventID = event.id;
    result.eventNumber = event.number;
    result.stroke = Stroke::back;
    result.distance = 200;
    result.time = 131.27;
    result.place = 2;
    return result;
}

// Keeps the order of the list passed in, so a comparison checks the order as well as the numbers.
std::vector<qint64> numbersOf(const std::vector<MeetEvent>& events)
{
    std::vector<qint64> numbers;
    for (const MeetEvent& event : events)
        numbers.push_back(event.number);
    return numbers;
}

// Holds the data to be loaded, then the editor and table built from it. There is no editor or
// table until start() has been called.
class MeetEventsEditorTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        MeetsFixture::SetUp();
        meet = meetOn(QStringLiteral("Winter Dual"), -10, -10);
        // Stored in front of the edited meet, which is why tests reach the edited one as
        // db.meets[1] or with removeLast().
        other = meetOn(QStringLiteral("Other Meet"), -40, -40);
    }

    // Stores the meets with these events and makes the editor.
    void start(std::vector<MeetEvent> events)
    {
        // Entries and results are taken from the members a few lines below, so a test must fill
        // them before it calls start(). Calling start() again loads a new database and replaces
        // the editor and the table.
        meet.events = std::move(events);
        TeamDatabase db;
        db.meets = {other, meet};
        db.entries = entries;
        db.results = results;
        load(db);
        editor = std::make_unique<MeetEventsEditorModel>(store, *defaults, meet.id);
        // Stands in for the dialog: it notes each question and returns the preset answer, so a
        // test can count the questions and choose the outcome.
        editor->setConfirm([this](const QString& message, const QString& informative) {
            asked.append({message, informative});
            return answer;
        });
        table = std::make_unique<EventsTableModel>(store, meet.id);
        // The table gets the rows shown at this moment. It is not told of later changes to the
        // list or the kind, so a test that needs other rows sets them itself.
        table->setRows(editor->rowIDs());
    }

    std::vector<MeetEvent> storedEvents() const { return stored(meet.id)->events; }
    // Reads through the table, which gives a default event for an unknown id, so a wrong id shows
    // up as default values and not as a failed lookup.
    MeetEvent storedEvent(const QUuid& id) const { return table->currentEvent(id); }

    static std::vector<MeetEvent> numbered(EventKind kind, std::initializer_list<qint64> numbers)
    {
        std::vector<MeetEvent> events;
        for (qint64 n : numbers)
            events.push_back(eventOf(kind, n));
        return events;
    }

    Meet meet;
    Meet other;
    QList<MeetEntry> entries;
    QList<SwimResult> results;
    std::unique_ptr<MeetEventsEditorModel> editor;
    std::unique_ptr<EventsTableModel> table;
    QList<std::pair<QString, QString>> asked;
    // Confirms deletions unless a test sets it to false.
    bool answer = true;
};

// ----- rows and texts ------------------------------------------------------------------------

TEST_F(MeetEventsEditorTest, RowsAreOneKindByNumberThenLetter)
{
    // Stored out of order and with a result event among them: the rows must leave that one out and
    // sort the rest to 1A, 1B, 2.
    start({eventOf(EventKind::entry, 2), lettered(EventKind::entry, 1, QStringLiteral("B")),
           eventOf(EventKind::result, 1), lettered(EventKind::entry, 1, QStringLiteral("A"))});
    const std::vector<MeetEvent> rows = editor->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(eventNumberAndLetter(rows[0]), QStringLiteral("1A"));
    EXPECT_EQ(eventNumberAndLetter(rows[1]), QStringLiteral("1B"));
    EXPECT_EQ(eventNumberAndLetter(rows[2]), QStringLiteral("2"));
    EXPECT_EQ(editor->countText(), QStringLiteral("3 events"));

    editor->setKind(EventKind::result);
    EXPECT_EQ(editor->countText(), QStringLiteral("1 events")) << "one text with a number, kept as it is";
}

TEST_F(MeetEventsEditorTest, TemplateLineAndKindNotes)
{
    start({});
    EXPECT_EQ(editor->templateLine(), std::nullopt);
    // An empty name is a different stored value from no name at all, and both must give no line.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets[1].templateName = QString(); }));
    EXPECT_EQ(editor->templateLine(), std::nullopt) << "an empty name shows no line";
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets[1].templateName = QStringLiteral("NFHS Dual Meet"); }));
    EXPECT_EQ(editor->templateLine(), QStringLiteral("· Template: NFHS Dual Meet"));

    EXPECT_EQ(editor->kindNote(),
              QStringLiteral("Entry events define what athletes can be entered in and carry qualifying times. Add "
                             "Events from File… fills this list from a host's .ev3/.hyv or a Zephane .lxf/.lef."));
    editor->setKind(EventKind::result);
    EXPECT_EQ(editor->kindNote(),
              QStringLiteral("Result events describe what was actually swum; results imports create them "
                             "automatically."));
}

TEST_F(MeetEventsEditorTest, FaceIsKeptInTheDefaultsAndOnlyOneShowsTimesAndFees)
{
    start({});
    EXPECT_FALSE(editor->showsTimesAndFees());
    editor->setShowsTimesAndFees(true);
    EXPECT_EQ(defaults->integerValue(MeetEventsEditorModel::columnsKey()), 1);
    // The stored value is a number, and 1 alone selects the times and fees. Other values, even
    // ones that would count as true, give the events face.
    for (qint64 stored : {0, 2, 5, -1}) {
        defaults->setValue(MeetEventsEditorModel::columnsKey(), stored);
        EXPECT_FALSE(editor->showsTimesAndFees()) << stored;
    }
    // This editor is built before the value is written, so it shows that the setting is read when
    // asked for and not kept from construction.
    MeetEventsEditorModel another(store, *defaults, meet.id);
    defaults->setValue(MeetEventsEditorModel::columnsKey(), 1);
    EXPECT_TRUE(another.showsTimesAndFees()) << "one value for every meet";
}

TEST_F(MeetEventsEditorTest, MissingMeetShowsNothingAndActionsChangeNothing)
{
    start(numbered(EventKind::entry, {1, 2}));
    // The edited meet is the last one, so this deletes it while the editor still holds its id.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meet"), [&](TeamDatabase& db) { db.meets.removeLast(); }));
    EXPECT_TRUE(editor->rows().empty());
    EXPECT_EQ(editor->countText(), QStringLiteral("0 events"));
    const quint64 revision = store.revision();
    editor->addEvent();
    editor->duplicateEvents({meet.events[0].id});
    editor->deleteEvents({meet.events[0].id});
    EXPECT_EQ(store.revision(), revision);
    // The deletion is still the latest step, so none of the three calls left an empty step of its
    // own; the deletion request also ended before asking anything.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Meet"));
    EXPECT_TRUE(asked.isEmpty());
}

// ----- add ----------------------------------------------------------------------------------------

TEST_F(MeetEventsEditorTest, AddNumbersEachKindOnItsOwn)
{
    struct Case {
        const char* name;
        std::vector<MeetEvent> events;
        EventKind shown;
        qint64 expected;
    };
    // Five entry events and two result events in one list. The next result event must be 3;
    // counting over both kinds would give 6.
    std::vector<MeetEvent> mixed = numbered(EventKind::entry, {1, 2, 3, 4, 5});
    for (const MeetEvent& e : numbered(EventKind::result, {1, 2}))
        mixed.push_back(e);
    // The number is the highest of the shown kind plus one: after 1, 2, 7 comes 8, and the gap is
    // not filled. At the 64-bit maximum it stays there, because one more would overflow.
    const std::vector<Case> cases{
        {"result events after their own highest", mixed, EventKind::result, 3},
        {"no events of the kind", numbered(EventKind::result, {4}), EventKind::entry, 1},
        {"after a gap", numbered(EventKind::entry, {1, 2, 7}), EventKind::entry, 8},
        {"at the 64-bit limit", numbered(EventKind::entry, {std::numeric_limits<qint64>::max()}), EventKind::entry,
         std::numeric_limits<qint64>::max()},
    };
    for (const Case& c : cases) {
        start(c.events);
        editor->setKind(c.shown);
        // Set after the kind, since switching the kind empties the selection. The id may belong to
        // a hidden event, as in the first case, and must still be kept by addEvent().
        editor->setSelection({c.events.front().id});
        editor->addEvent();
        const std::vector<MeetEvent> events = storedEvents();
        ASSERT_EQ(events.size(), c.events.size() + 1) << c.name;
        EXPECT_EQ(events.back().kind, c.shown) << c.name;
        EXPECT_EQ(events.back().number, c.expected) << c.name;
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Event")) << c.name;
        EXPECT_EQ(editor->selection(), QSet<QUuid>{c.events.front().id}) << c.name << ": selection kept";
    }
}

TEST_F(MeetEventsEditorTest, AddedEventHasTheDefaults)
{
    start({});
    editor->addEvent();
    ASSERT_EQ(storedEvents().size(), 1u);
    const MeetEvent added = storedEvents().front();
    EXPECT_EQ(added.number, 1);
    EXPECT_EQ(added.letter, QString());
    EXPECT_EQ(added.gender, Gender::female);
    EXPECT_FALSE(added.isRelay);
    EXPECT_EQ(added.stroke, Stroke::free);
    EXPECT_EQ(added.distance, 100);
    EXPECT_EQ(added.lowAge, 0);
    // Ages 0 to 109 are the range that the table labels "Open".
    EXPECT_EQ(added.highAge, 109);
    EXPECT_EQ(added.session, 0);
    EXPECT_EQ(added.division, QString());
    EXPECT_EQ(added.fee, 0);
    EXPECT_EQ(added.numDives, 0);
    EXPECT_EQ(added.rounds, QStringLiteral("F"));
    EXPECT_EQ(added.qualifying, QualifyingTimes{});
    EXPECT_EQ(added.maxEntriesPerTeam, 0);
    EXPECT_EQ(added.diveBoard, std::nullopt);
    store.undo();
    EXPECT_TRUE(storedEvents().empty());
}

// ----- duplicate ----------------------------------------------------------------------------------

TEST_F(MeetEventsEditorTest, DuplicateAppendsCopiesAfterTheHighestAndSelectsThem)
{
    std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2, 3, 4, 5, 6});
    // Gives the second event values that differ from the others, so a copy that dropped one of
    // these fields would not match below.
    events[1].qualifying.fasterY = 65.3;
    events[1].stroke = Stroke::fly;
    events[1].session = 2;
    events[1].division = QStringLiteral("JV");
    events[3].isRelay = true;
    events.push_back(eventOf(EventKind::result, 40));
    start(events);
    // The ids are given as 4, 2 and the hidden result event 40. The copies follow row order, so
    // the copy of 2 becomes 7 and the copy of 4 becomes 8; the result event is neither copied nor
    // counted as the highest number.
    editor->duplicateEvents({events[3].id, events[1].id, events.back().id});
    const std::vector<MeetEvent> after = storedEvents();
    // Seven events were stored and two were added, so the copies sit at the end, at positions 7
    // and 8.
    ASSERT_EQ(after.size(), 9u);
    const MeetEvent& first = after[7];
    const MeetEvent& second = after[8];
    EXPECT_EQ(first.number, 7);
    EXPECT_EQ(second.number, 8);
    EXPECT_TRUE(second.isRelay) << "copy of 4";
    // Built from the source with just the id and number replaced, so the comparison covers the
    // remaining fields, including any added to the type's equality later.
    MeetEvent expected = events[1];
    expected.id = first.id;
    expected.number = 7;
    EXPECT_EQ(first, expected) << "every other field kept";
    EXPECT_NE(first.id, events[1].id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Events"));
    EXPECT_EQ(editor->selection(), (QSet<QUuid>{first.id, second.id}));
}

TEST_F(MeetEventsEditorTest, DuplicateOneKeepsItsLetter)
{
    std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2, 4, 5, 6, 7, 8, 9});
    // 3A is stored last although its number is not the highest. The copy is numbered after 9 and
    // keeps the letter, which gives 10A.
    events.push_back(lettered(EventKind::entry, 3, QStringLiteral("A")));
    start(events);
    editor->duplicateEvents({events.back().id});
    EXPECT_EQ(eventNumberAndLetter(storedEvents().back()), QStringLiteral("10A"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Event"));
}

TEST_F(MeetEventsEditorTest, DuplicateNumbersStopAtTheLimit)
{
    const qint64 top = std::numeric_limits<qint64>::max();
    // In row order 5 comes before top - 1. The copy of 5 takes the last free number, top, and the
    // next copy has to share it, since counting on would overflow.
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {top - 1, 5});
    start(events);
    editor->duplicateEvents({events[0].id, events[1].id});
    const std::vector<MeetEvent> after = storedEvents();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].number, top) << "copy of 5, first in row order";
    EXPECT_EQ(after[3].number, top);
}

TEST_F(MeetEventsEditorTest, DuplicateWithoutAShownEventDoesNothing)
{
    std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2});
    events.push_back(eventOf(EventKind::result, 1));
    start(events);
    editor->setSelection({events[0].id});
    const quint64 revision = store.revision();
    // A hidden result event and an id that no event has: neither counts as shown, so no step is
    // made and the selection is not replaced.
    editor->duplicateEvents({events[2].id, QUuid::createUuid()});
    editor->duplicateEvents({});
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(editor->selection(), QSet<QUuid>{events[0].id});
}

// ----- delete ---------------------------------------------------------------------------------

TEST_F(MeetEventsEditorTest, DeleteQuestionCountsWhatIsAttached)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2, 3});
    // Entries are attached to the first event and swims to the second, so a case controls which
    // counts appear by the ids it asks about.
    struct Case {
        const char* name;
        QSet<QUuid> ids;
        int entriesInto0;
        int swimsOf1;
        QString message;
        QString informative;
    };
    // The whole informative text when nothing is attached; with an entry or a swim attached, the
    // counts take its place.
    const QString plainUndo = QStringLiteral("This can be undone with Ctrl+Z.");
    const std::vector<Case> cases{
        {"nothing attached", {events[0].id, events[1].id}, 0, 0, QStringLiteral("Delete 2 events?"), plainUndo},
        {"one entry", {events[0].id}, 1, 0, QStringLiteral("Delete 1 event?"),
         QStringLiteral("1 entry in these events will be deleted. 0 swims are kept (with their stroke, distance and "
                        "times) but no longer linked to an event.")},
        {"swims only", {events[1].id}, 0, 2, QStringLiteral("Delete 1 event?"),
         QStringLiteral("0 entries in these events will be deleted. 2 swims are kept (with their stroke, distance "
                        "and times) but no longer linked to an event.")},
        {"entries and one swim", {events[0].id, events[1].id}, 3, 1, QStringLiteral("Delete 2 events?"),
         QStringLiteral("3 entries in these events will be deleted. 1 swim are kept (with their stroke, distance and "
                        "times) but no longer linked to an event.")},
        {"a stale ID is not counted", {events[2].id, QUuid::createUuid()}, 0, 0, QStringLiteral("Delete 1 event?"),
         plainUndo},
    };
    for (const Case& c : cases) {
        // Each case starts from empty lists because start() loads whatever the members hold. The
        // events keep their ids from case to case.
        entries.clear();
        results.clear();
        for (int i = 0; i < c.entriesInto0; ++i)
            entries.append(entryInto(meet.id, events[0].id));
        for (int i = 0; i < c.swimsOf1; ++i)
            results.append(swimOf(meet.id, events[1]));
        // Another meet's records carrying the same event IDs are no part of it.
        entries.append(entryInto(other.id, events[0].id));
        // This swim and the entry above it belong to the other meet. Matching by event id alone
        // would raise the counts by one in the cases that name these events.
        results.append(swimOf(other.id, events[1]));
        start(events);
        const auto question = editor->deleteQuestion(c.ids);
        // The question is optional, so it is checked before its texts are read.
        ASSERT_TRUE(question) << c.name;
        EXPECT_EQ(question->message, c.message) << c.name;
        EXPECT_EQ(question->informativeText, c.informative) << c.name;
    }
}

TEST_F(MeetEventsEditorTest, CancelledDeleteKeepsEventsAndSelection)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2});
    start(events);
    editor->setSelection({events[0].id});
    answer = false;
    const quint64 revision = store.revision();
    editor->deleteEvents(editor->selection());
    // Exactly one question was asked, which shows that the deletion stopped at the answer and not
    // before it.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(editor->selection(), QSet<QUuid>{events[0].id});
    EXPECT_EQ(storedEvents().size(), 2u);
}

TEST_F(MeetEventsEditorTest, ConfirmedDeleteIsOneNamedEditAndEmptiesTheSelection)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2, 3});
    start(events);
    editor->setSelection({events[0].id, events[2].id});
    editor->deleteEvents(editor->selection());
    // Events 1 and 3 go in a single step, and 2 keeps its number.
    EXPECT_EQ(numbersOf(storedEvents()), (std::vector<qint64>{2}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Events"));
    EXPECT_TRUE(editor->selection().isEmpty());

    // One id is real and one is unknown. Both the question and the step name speak of one event,
    // so the ids are narrowed to the meet's own events before anything is counted.
    editor->deleteEvents({events[1].id, QUuid::createUuid()});
    EXPECT_EQ(asked.last().first, QStringLiteral("Delete 1 event?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Event")) << "named by what it removes";

    const qsizetype questions = asked.size();
    // No event matches, so the number of questions must not grow for an unknown id or for an empty
    // set.
    editor->deleteEvents({QUuid::createUuid()});
    editor->deleteEvents({});
    EXPECT_EQ(asked.size(), questions) << "nothing of the meet's: no question";
}

TEST_F(MeetEventsEditorTest, SwitchingTheKindEmptiesTheSelection)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2});
    start(events);
    editor->setSelection({events[0].id, events[1].id});
    editor->setKind(EventKind::result);
    EXPECT_TRUE(editor->selection().isEmpty());
    // After the switch the selection is empty, so this deletes nothing. Had the ids been kept,
    // events no longer on screen would be lost.
    editor->deleteEvents(editor->selection());
    EXPECT_EQ(storedEvents().size(), 2u) << "hidden entry events are never deleted";
}

TEST_F(MeetEventsEditorTest, ImportCompletionShowsEntryEvents)
{
    start({});
    editor->setKind(EventKind::result);
    editor->eventsImportDone();
    EXPECT_EQ(editor->kind(), EventKind::entry);
    // No import hooks are installed here, so the action is not offered and calling it anyway
    // returns false. This relies on the test that installs hooks taking them out again.
    EXPECT_FALSE(editor->offersEventsFromFile());
    EXPECT_FALSE(editor->importEventsFromFile()) << "nothing implements the import";
}

TEST_F(MeetEventsEditorTest, EventsFromFileIsReadOnAWorkerIntoARequestForThisMeet)
{
    start({});
    // Answers the open dialog with a fixed path. No such file is needed, because the read hook
    // below does not open it.
    struct Presenter : StorePresenter {
        void showWarning(const QString&, const QString&) override {}
        int ask(const QString&, const QString&, const QStringList&) override { return 0; }
        std::optional<QString> chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> chooseOpenFile(const QString&, const QStringList&, const QString&) override
        {
            return QStringLiteral("/tmp/program.lxf");
        }
    } presenter;
    store.setPresenter(&presenter);
    // Written on the worker and read on the main thread, hence atomic; shared, so the hook's copy
    // keeps it alive by itself. It starts as true, so the test also fails if the hook never runs.
    auto readOnMainThread = std::make_shared<std::atomic<bool>>(true);
    MeetEventsImportHooks hooks;
    hooks.readRequest = [readOnMainThread](const QString& path, const std::optional<QUuid>& target) {
        *readOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Passes on the target it was given, so the check below sees the meet id that the editor
        // supplied.
        return MeetEventsImportRequest{path, target, {}};
    };
    hooks.presentSheet = [](QWidget*, const MeetEventsImportRequest&, std::function<void()>, std::function<void()>) {};
    setMeetEventsImportHooks(hooks);
    int ready = 0;
    // Connected before the import starts, so the signal cannot be missed.
    QObject::connect(editor.get(), &MeetEventsEditorModel::eventsRequestReady, [&ready] { ++ready; });
    ASSERT_TRUE(editor->importEventsFromFile());
    // The call returns while the file is still being read, so the reading state is already busy
    // here.
    EXPECT_TRUE(editor->eventsFileReading().busy());
    // The result comes back from another thread, so the test has to wait for the signal, at most
    // ten seconds.
    ASSERT_TRUE(test::waitUntil([&] { return ready == 1; }, 10000));
    EXPECT_FALSE(*readOnMainThread);
    ASSERT_TRUE(editor->eventsRequest());
    EXPECT_EQ(editor->eventsRequest()->targetMeetID, meet.id);
    // The request stays available until the sheet is dismissed, and dismissing it clears the
    // request.
    editor->eventsSheetDismissed();
    EXPECT_FALSE(editor->eventsRequest());
    setMeetEventsImportHooks({});
    // The presenter is a local object and the store holds its address, so it must be detached
    // before the test ends.
    store.setPresenter(nullptr);
}

// ----- removeEvents --------------------------------------------------------------------------

class RemoveEventsTest : public MeetEventsEditorTest {};

TEST_F(RemoveEventsTest, EntriesGoSwimsStayUnlinked)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2, 3, 4, 5});
    MeetEvent back200 = events[2];
    // Three entries carry an event link: to the removed event, to another event of the meet, and
    // to the removed event's id but in the other meet. Only the first may go.
    entries = {entryInto(meet.id, events[2].id), entryInto(meet.id, events[0].id), entryInto(other.id, events[2].id)};
    MeetEntry unlinked = entryInto(meet.id, events[2].id);
    // An entry with no event must not be taken for a match.
    unlinked.eventID.reset();
    entries.append(unlinked);
    results = {swimOf(meet.id, back200), swimOf(other.id, back200)};
    start(events);
    const TeamDatabase before = store.db();

    // Run inside one mutate() call, so events, entries and swims change as a single step, and one
    // undo below restores all three.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Event"), [&](TeamDatabase& db) { removeEvents(db, {events[2].id}, meet.id); }));
    const TeamDatabase& after = store.db();
    EXPECT_EQ(numbersOf(storedEvents()), (std::vector<qint64>{1, 2, 4, 5}));
    ASSERT_EQ(after.entries.size(), 3);
    EXPECT_EQ(after.entries[0].id, before.entries[1].id);
    EXPECT_EQ(after.entries[1].id, before.entries[2].id) << "another meet's entry is untouched";
    EXPECT_EQ(after.entries[2].id, before.entries[3].id) << "an entry without an event stays";
    ASSERT_EQ(after.results.size(), 2);
    // Clearing just the link in the old swim gives the full expected value, so a change to any
    // other compared field would fail.
    SwimResult expected = before.results[0];
    expected.eventID.reset();
    EXPECT_EQ(after.results[0], expected) << "number, stroke, distance, time and place kept";
    EXPECT_EQ(after.results[1], before.results[1]) << "another meet's swim keeps its link";

    store.undo();
    EXPECT_EQ(store.db().meets, before.meets);
    EXPECT_EQ(store.db().entries, before.entries);
    EXPECT_EQ(store.db().results, before.results);
}

TEST_F(RemoveEventsTest, EmptySetOrMissingMeetChangesNothing)
{
    const std::vector<MeetEvent> events = numbered(EventKind::entry, {1, 2});
    entries = {entryInto(meet.id, events[0].id)};
    results = {swimOf(meet.id, events[0])};
    start(events);
    // Works on a plain copy and not through the store, so the function itself is tested, without
    // undo or revision.
    TeamDatabase db = store.db();
    const TeamDatabase before = db;
    removeEvents(db, {}, meet.id);
    // The event id is real, but the meet is unknown. Nothing may change, even though an entry and
    // a swim carry that event id.
    removeEvents(db, {events[0].id}, QUuid::createUuid());
    EXPECT_EQ(db.meets, before.meets);
    EXPECT_EQ(db.entries, before.entries);
    EXPECT_EQ(db.results, before.results);
}

// ----- the events face -----------------------------------------------------------------------

class EventsFaceTest : public MeetEventsEditorTest {
protected:
    // A distance of 200 makes it visible when the diving rule sets the distance to 0.
    MeetEvent swim200()
    {
        MeetEvent event = eventOf(EventKind::entry, 1);
        event.distance = 200;
        return event;
    }
};

TEST_F(EventsFaceTest, LetterKeepsTheFirstCharacterUpperCased)
{
    const MeetEvent event = swim200();
    start({event});
    // "First character" means what a reader sees as one: e with a combining accent is two code
    // points, and the emoji takes two UTF-16 units. Cutting after one unit would lose the accent
    // or leave half a pair.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("ab"), QStringLiteral("A")},
        {QStringLiteral("e\u0301x"), QStringLiteral("E\u0301")},
        {QStringLiteral("\U0001F600z"), QStringLiteral("\U0001F600")},
        {QString(), QString()},
    };
    for (const auto& [typed, stored] : cases) {
        table->setLetter(event.id, typed);
        EXPECT_EQ(storedEvent(event.id).letter, stored) << typed.toStdString();
    }
}

TEST_F(EventsFaceTest, AgesShowTheirRangeLabel)
{
    const MeetEvent event = swim200();
    start({event});
    table->setRows({event.id});
    // A low age of 0 reads as no lower end and a high age of 99 or 109 as no upper end. So 0 to 10
    // is "10 & Under", 13 to 99 is "13 & Over", and equal ages show one number.
    const std::vector<std::tuple<qint64, qint64, QString>> cases{
        {0, 109, QStringLiteral("Open")},           {11, 12, QStringLiteral("11-12")},
        {12, 12, QStringLiteral("12")},             {0, 10, QStringLiteral("10 & Under")},
        {13, 99, QStringLiteral("13 & Over")},
    };
    for (const auto& [low, high, label] : cases) {
        // The ages are written one at a time, so going from 0-10 to 13-99 passes through 13-10.
        // The label is read after both writes.
        table->setInteger(event.id, EventsTableModel::IntField::lowAge, low);
        table->setInteger(event.id, EventsTableModel::IntField::highAge, high);
        EXPECT_EQ(table->data(table->index(0, EventsTableModel::agesColumn), Qt::DisplayRole).toString(), label);
    }
}

TEST_F(EventsFaceTest, GenderChoicesFollowTheDesignation)
{
    // The wording changes with the designation, but the order stays female, male, mixed.
    const auto labels = [](GenderDesignation designation) {
        QStringList out;
        for (const auto& choice : genderChoices(designation))
            out.append(choice.label);
        return out;
    };
    EXPECT_EQ(labels(GenderDesignation::boysGirls),
              (QStringList{QStringLiteral("Girls"), QStringLiteral("Boys"), QStringLiteral("Mixed")}));
    EXPECT_EQ(labels(GenderDesignation::menWomen),
              (QStringList{QStringLiteral("Women"), QStringLiteral("Men"), QStringLiteral("Mixed")}));
    EXPECT_EQ(labels(GenderDesignation::maleFemale),
              (QStringList{QStringLiteral("Female"), QStringLiteral("Male"), QStringLiteral("Mixed")}));
}

TEST_F(EventsFaceTest, StrokeMenuLabelsAndOwnChoice)
{
    // A back relay is not one of the eight standard choices, so it is added as a ninth at the end;
    // without it the menu could not show the event's own value.
    MeetEvent backRelay = swim200();
    backRelay.stroke = Stroke::back;
    backRelay.isRelay = true;
    const QStringList choices = strokeChoicesFor(backRelay);
    ASSERT_EQ(choices.size(), 9);
    EXPECT_EQ(strokeChoiceLabel(choices.last()), QStringLiteral("Back Relay"));
    EXPECT_EQ(strokeChoicesFor(swim200()).size(), 8);

    const std::vector<std::pair<QString, QString>> labels{
        {QStringLiteral("A|I"), QStringLiteral("Free")},         {QStringLiteral("E|I"), QStringLiteral("IM")},
        {QStringLiteral("E|R"), QStringLiteral("Medley Relay")}, {QStringLiteral("F|R"), QStringLiteral("Diving")},
        {QStringLiteral("D|X"), QStringLiteral("Fly")},          {QStringLiteral("Z|I"), QStringLiteral("Z|I")},
        {QStringLiteral("A|I|R"), QStringLiteral("A|I|R")},      {QStringLiteral("zzz"), QStringLiteral("zzz")},
    };
    for (const auto& [value, label] : labels)
        EXPECT_EQ(strokeChoiceLabel(value), label) << value.toStdString();
}

TEST_F(EventsFaceTest, StrokeChoiceRoundTrip)
{
    const MeetEvent event = swim200();
    start({event});
    // An empty step of another name is put on the stack first, so the last check can tell that
    // cell edits are not merged into the step that added the event.
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Event"), [](TeamDatabase&) {}));

    table->setStrokeChoice(event.id, QStringLiteral("A|R"));
    EXPECT_TRUE(storedEvent(event.id).isRelay);
    EXPECT_EQ(strokeChoice(storedEvent(event.id)), QStringLiteral("A|R"));
    table->setStrokeChoice(event.id, QStringLiteral("A|I"));
    EXPECT_FALSE(storedEvent(event.id).isRelay);

    // Choosing diving rewrites more than the stroke: the distance goes from 200 to 0 and the dive
    // count becomes 6.
    table->setStrokeChoice(event.id, QStringLiteral("F|I"));
    MeetEvent diving = storedEvent(event.id);
    EXPECT_EQ(diving.stroke, Stroke::diving);
    EXPECT_EQ(diving.distance, 0);
    EXPECT_EQ(diving.numDives, 6);
    EXPECT_FALSE(diving.isRelay);

    // Going back to a swimming stroke does not restore what diving replaced, so the user has to
    // enter the distance again.
    table->setStrokeChoice(event.id, QStringLiteral("B|I"));
    const MeetEvent back = storedEvent(event.id);
    EXPECT_EQ(back.stroke, Stroke::back);
    EXPECT_EQ(back.distance, 0) << "the distance stays as the dive left it";
    EXPECT_EQ(back.numDives, 6);

    const quint64 revision = store.revision();
    // A malformed value and an unknown stroke letter are both ignored, leaving the event and the
    // revision as they were.
    table->setStrokeChoice(event.id, QStringLiteral("zzz"));
    table->setStrokeChoice(event.id, QStringLiteral("Q|R"));
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Event")) << "cell edits are steps of their own";
}

TEST_F(EventsFaceTest, DivingRuleRunsOnEveryWriteOfADivingEvent)
{
    // Breaks the diving rule on purpose with a distance, no dives and the relay flag, as loaded
    // data might. Loading goes around the table, so the rule has not been applied yet.
    MeetEvent diving = swim200();
    diving.stroke = Stroke::diving;
    diving.distance = 50;
    diving.numDives = 0;
    diving.isRelay = true;
    MeetEvent eleven = diving;
    eleven.id = QUuid::createUuid();
    eleven.numDives = 11;
    start({diving, eleven});
    // A change of gender has nothing to do with diving, yet the write also sets the distance to 0,
    // the dives to 6 and the relay flag to false.
    table->setGender(diving.id, Gender::male);
    EXPECT_EQ(storedEvent(diving.id).distance, 0);
    EXPECT_EQ(storedEvent(diving.id).numDives, 6);
    EXPECT_FALSE(storedEvent(diving.id).isRelay);

    table->setCut(eleven.id, EventsTableModel::Cut::fasterY, 200);
    EXPECT_EQ(storedEvent(eleven.id).distance, 0) << "a cut on a diving event also applies the rule";
    EXPECT_EQ(storedEvent(eleven.id).numDives, 11) << "a set dive count stays";
}

TEST_F(EventsFaceTest, WritesOnlyWhatChangesAndOnlyExistingEvents)
{
    MeetEvent odd = swim200();
    // Neither "X" nor board 2 is among the offered choices. Such stored values must survive until
    // the user picks something else.
    odd.rounds = QStringLiteral("X");
    odd.diveBoard = 2;
    start({odd});
    const quint64 revision = store.revision();
    // Writing the value already stored, or writing to an unknown id, must not make a revision or
    // an undo step.
    table->setRounds(odd.id, QStringLiteral("X"));
    table->setInteger(odd.id, EventsTableModel::IntField::distance, 200);
    table->setInteger(QUuid::createUuid(), EventsTableModel::IntField::distance, 50);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(table->currentEvent(QUuid::createUuid()).distance, MeetEvent().distance) << "a default event";
    // No position is given for a value outside the choices, so it is not mistaken for the first
    // one.
    EXPECT_EQ(choiceIndex(roundsChoices(), odd.rounds), std::nullopt);
    EXPECT_EQ(choiceIndex(boardChoices(), odd.diveBoard), std::nullopt);

    table->setRounds(odd.id, QStringLiteral("PF"));
    EXPECT_EQ(storedEvent(odd.id).rounds, QStringLiteral("PF"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Event"));
}

// ----- the times and fees face --------------------------------------------------------------

class TimesFaceTest : public MeetEventsEditorTest {
protected:
    void SetUp() override
    {
        MeetEventsEditorTest::SetUp();
        event = lettered(EventKind::entry, 12, QStringLiteral("A"));
        // The three values set here belong to times that this face does not show. The first three
        // and the fifth stay 0 and are the cuts that it edits.
        event.qualifying = {0, 0, 0, 71.1, 0, 72.2, 301.5};
        start({event});
        table->setFace(EventsTableModel::Face::timesAndFees);
        table->setRows({event.id});
    }

    void TearDown() override
    {
        // The separator is kept in the standard defaults and not in the fixture's own, so it would
        // carry over to later tests if a test stopped before removing it.
        UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
        MeetEventsEditorTest::TearDown();
    }

    // Reads from the first row, which is the only one that SetUp() adds.
    QString cell(int column, int role = Qt::DisplayRole) const
    {
        return table->data(table->index(0, column), role).toString();
    }

    MeetEvent event;
};

TEST_F(TimesFaceTest, NumberAndTitleAreShownReadOnly)
{
    EXPECT_EQ(cell(EventsTableModel::feeNumberColumn), QStringLiteral("12A"));
    // The title is put together from gender, age range, distance and stroke, and leaves out the
    // number that has its own column.
    EXPECT_EQ(cell(EventsTableModel::titleColumn), QStringLiteral("Women Open 100 Freestyle"));
    EXPECT_EQ(cell(EventsTableModel::titleColumn, Qt::ToolTipRole), QStringLiteral("Women Open 100 Freestyle"));
    EXPECT_EQ(table->columnCount(), 8);
    EXPECT_FALSE(table->flags(table->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(TimesFaceTest, CutsCommitLikeATimeField)
{
    // The field reads and writes through the table, so a commit takes the same path to the store
    // as an edit in a cell.
    TimeFieldModel field([&] { return table->cut(event.id, EventsTableModel::Cut::fasterY); },
                         [&](double s) { table->setCut(event.id, EventsTableModel::Cut::fasterY, s); });
    field.appear();
    // Typing alone stores nothing; commit() parses the text, so 1:02.5 becomes 60 + 2.5 = 62.5
    // seconds and is shown again with two decimals.
    field.textChanged(QStringLiteral("1:02.5"), true);
    field.commit();
    EXPECT_DOUBLE_EQ(storedEvent(event.id).qualifying.fasterY, 62.5);
    EXPECT_EQ(field.text(), QStringLiteral("1:02.50"));
    EXPECT_EQ(cell(EventsTableModel::cutYColumn), QStringLiteral("1:02.50"));

    // The separator changes how the time is displayed, while the stored 62.5 stays as it is.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(TimeFieldModel::displayText(storedEvent(event.id).qualifying.fasterY), QStringLiteral("1:02,50"));
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));

    const quint64 revision = store.revision();
    // 62.501 is 62.50 to the hundredth, the same as the stored cut, so the commit must not make a
    // new revision.
    field.textChanged(QStringLiteral("1:02.501"), true);
    field.commit();
    EXPECT_EQ(store.revision(), revision) << "the same time to the hundredth writes nothing";

    // A blank field clears the cut; text that is no time keeps it.
    for (const auto& [typed, kept] : {std::pair{QString(), 0.0}, std::pair{QStringLiteral("fast"), 62.5}}) {
        // Puts 62.5 back for each case, because the blank text in the first one clears the cut to
        // 0.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets[1].events[0].qualifying.fasterY = 62.5; }));
        field.textChanged(typed, true);
        field.commit();
        EXPECT_EQ(storedEvent(event.id).qualifying.fasterY, kept) << typed.toStdString();
        // The field leaves the typed text in place even when it is refused, so the user can
        // correct it. A problem is reported for "fast" but not for the blank text.
        EXPECT_EQ(field.text(), typed);
        EXPECT_EQ(field.problem().isEmpty(), typed.isEmpty());
    }
}

TEST_F(TimesFaceTest, EditsKeepTheTimesThisFaceDoesNotShow)
{
    using Cut = EventsTableModel::Cut;
    // Sets the four cuts of this face. The whole set of times is compared afterwards, so writing
    // one cut must carry 71.1, 72.2 and 301.5 along unchanged.
    for (Cut cut : {Cut::fasterY, Cut::fasterS, Cut::fasterL, Cut::slowerY})
        table->setCut(event.id, cut, 80);
    table->setFee(event.id, 4.5);
    table->setDivision(event.id, QStringLiteral("V"));
    const QualifyingTimes times = storedEvent(event.id).qualifying;
    EXPECT_EQ(times, (QualifyingTimes{80, 80, 80, 71.1, 80, 72.2, 301.5}));
    EXPECT_EQ(storedEvent(event.id).fee, 4.5);
}

TEST_F(TimesFaceTest, DivisionChoicesComeFromTheCodeTable)
{
    Code b{QUuid::createUuid(), CodeType::meetDivision, QStringLiteral("Var"), {}};
    Code a{QUuid::createUuid(), CodeType::meetDivision, QStringLiteral("JV"), {}};
    Code group{QUuid::createUuid(), CodeType::group, QStringLiteral("AA"), {}};
    // Stored as Var, a code of another type, then JV. The choices leave out the other type, sort
    // the rest and put the empty choice first, so a division can be cleared.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.codes = {b, group, a}; }));
    EXPECT_EQ(table->divisionChoices(), (std::vector<QString>{QString(), QStringLiteral("JV"), QStringLiteral("Var")}));
    EXPECT_EQ(EventsTableModel::divisionLabel(QString()), QStringLiteral("—"));
    table->setDivision(event.id, QStringLiteral("Var"));
    table->setDivision(event.id, QString());
    EXPECT_EQ(storedEvent(event.id).division, QString());
}

} // namespace
} // namespace qvl
