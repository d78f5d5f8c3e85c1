// A value typed into a field of a page's rows (a grid cell's editor, a
// list's inline field, the editor column beside a list) and not yet
// committed, inside the main window with a real meet imported, while the
// page draws its rows again: a change of the database arriving by sync or
// made by another command (an import), another meet chosen and back. The value is in the database afterwards, or, when it
// was a typo, told with the stored value kept; never dropped without a word.

#include "app/main_window.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "io/hy3_import.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/text_decoding.h"
#include "ui/field_problem.h"
#include "ui/optional_date_picker.h"
#include "ui/select_all_fields.h"
#include "ui/sidebar_item.h"
#include "ui/symbol_icon.h"
#include "ui/time_field.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_view.h"
#include "views/entries/individual_entry_pane.h"
#include "views/entries/seed_slot_field.h"
#include "views/performance/performance_pages.h"
#include "views/performance/record_set_editor.h"
#include "views/performance/set_list_frame.h"
#include "views/performance/standard_set_editor.h"
#include "views/results/event_results_pane.h"
#include "views/results/result_editor_widget.h"
#include "views/results/results_key_by_event.h"
#include "views/results/results_view.h"
#include "views/view_pages.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl {
namespace rows_rebuilt_test {
namespace {

// A field of the page on show, with the text typed into it and how the
// database reads back what it holds.
struct Field {
    // The widget that receives the keys. It stays null when a step on the way to the field failed,
    // and the tests assert on it before typing.
    QWidget* focus = nullptr;
    QString typed;
    // Looks the record up again at each call, so it can be asked before and after a change. The
    // answer is text so that times, heats and dates are compared in one way.
    std::function<QString()> stored;
    // The stored form, which may differ from what is typed: 1:11.11 is expected back as 71.11
    // seconds.
    QString expected;
};

// What makes the page draw its rows again.
enum class Cause { syncArrival, editElsewhere, meetAgain };

// Gives the failure trace a readable cause. The switch has no default, so a compiler can warn when
// an enumerator is added without a name.
const char* causeName(Cause cause)
{
    switch (cause) {
    case Cause::syncArrival:
        return "a change arriving by sync";
    case Cause::editElsewhere:
        return "an edit made by another command";
    case Cause::meetAgain:
        return "another meet chosen and back";
    }
    return "";
}

// Holds one prepared database and the services a main window needs. SetUp runs once per test,
// while a test walks through many fields and causes, so open() puts the store and the window back
// to the start for each of them.
class RowsRebuilt : public ::testing::Test {
public:
    static void SetUpTestSuite() { installViewPages(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The swim date is typed month first, as 6/27/2026. The default locale belongs to the
        // whole process, so TearDown sets it back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        installKitSymbols();
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        pinch = std::make_unique<PinchZoomController>(scheduler, hud, live);

        const QString name
            = QStringLiteral("Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3");
        const HY3File file = HY3File::parse(decodeTextFile(test::readFixture(QStringLiteral("hytek/") + name)));
        TeamDatabase db = DatabaseStore::newDatabase();
        db.name = QStringLiteral("Souderton Dolphins");
        (void)importHY3File(file, name, db, ImportOptions{});
        ASSERT_FALSE(db.meets.isEmpty());
        ASSERT_FALSE(db.athletes.isEmpty());
        meetID = db.meets.front().id;
        teamID = db.teams.front().id;
        // A second meet to go to and back.
        Meet other;
        other.name = QStringLiteral("Winter Invitational");
        other.startDate = db.meets.front().startDate;
        other.endDate = other.startDate;
        otherMeetID = other.id;
        db.meets.push_back(other);
        // Takes the first individual swim of the imported meet that has both an event and an
        // athlete. The code below dereferences both optionals, so a swim lacking either cannot
        // serve.
        for (SwimResult& swim : db.results) {
            if (!swim.isRelay && swim.meetID == meetID && swim.eventID && swim.athleteID) {
                swimID = swim.id;
                eventID = *swim.eventID;
                // The swim gets a known date to edit. It has to differ from the 2026-06-27 typed
                // later, or the check that nothing is written while typing would fail.
                swim.swimDate = db.meets.front().startDate;
                break;
            }
        }
        // Stops here when the import held no such swim, since the other rows are built around it.
        ASSERT_FALSE(swimID.isNull());
        // The swimmer entered in the event's entry twin, for the Entries
        // page's rows.
        for (Meet& meet : db.meets) {
            // The loop runs over a copy of the events because the body appends to meet.events,
            // which could move the vector's storage and leave the loop's iterators dangling.
            for (const MeetEvent& e : std::vector<MeetEvent>(meet.events)) {
                if (e.id == eventID) {
                    MeetEvent twin = e;
                    // The twin needs an id of its own. With the shared one, the entry and the
                    // result would point at the same event and a lookup by id could find either.
                    twin.id = newRecordID();
                    twin.kind = EventKind::entry;
                    entryEventID = twin.id;
                    meet.events.push_back(twin);
                }
            }
        }
        for (const SwimResult& swim : db.results) {
            if (swim.id == swimID) {
                MeetEntry entry;
                entry.meetID = meetID;
                entry.eventID = entryEventID;
                entry.athleteID = swim.athleteID;
                entry.teamID = swim.teamID;
                // The starting heat is 2, so the 7 typed on the Entries page is a real change.
                entry.heat = 2;
                entry.lane = 4;
                entryID = entry.id;
                // Kept apart from entryID because the Entries pane finds its rows by athlete,
                // while entry() finds the record by its own id.
                enteredID = *swim.athleteID;
                db.entries.push_back(entry);
            }
        }
        // A record set of two rows.
        RecordSet records;
        records.name = QStringLiteral("Team Records");
        for (const qint64 distance : {50, 100}) {
            RecordRow row;
            row.distance = distance;
            // Gives 30.00 for the 50 and 60.00 for the 100, both different from the 24.56 typed
            // later.
            row.time = distance * 0.6;
            row.holder = QStringLiteral("Ann Lee");
            records.rows.push_back(row);
        }
        recordRowID = records.rows.front().id;
        recordSetID = records.id;
        db.recordSets.push_back(records);
        // A set of time standards, one column of cuts over two rows.
        TimeStandardSet standards;
        standards.name = QStringLiteral("Championship Cuts");
        standards.designators.push_back(Designator{QUuid::createUuid(), QStringLiteral("A"), QString()});
        for (const qint64 distance : {50, 100}) {
            StandardRow row;
            row.distance = distance;
            // One cut in the first column: 35.00 for the 50 and 70.00 for the 100. The test edits
            // the 50's cut and types 33.33 over it.
            row.faster[0] = CutTimes{distance * 0.7};
            standards.rows.push_back(row);
        }
        standardRowID = standards.rows.front().id;
        standardSetID = standards.id;
        db.standards.push_back(standards);
        // An athlete the page shows, whom the other changes rename.
        renamedID = db.athletes.back().id;
        // Taken last, when every added record is in place. Restoring this copy keeps all the ids
        // noted above valid.
        initial = db;
    }

    // A field left typed goes with its window; it is left first, as
    // closing the window does.
    void closeWindow()
    {
        // Leaving the field can write to the store, so this has to happen while the window and the
        // store are both still there.
        if (QWidget* field = QApplication::focusWidget())
            field->clearFocus();
        window.reset();
    }

    void TearDown() override
    {
        // Closed before the locale goes back, so a date still in a field is read under the locale
        // it was typed in.
        closeWindow();
        QLocale::setDefault(QLocale::c());
    }

    void open(SidebarItem page)
    {
        // Comes before the store is reset: a value left in the old window is then written to the
        // old data and cannot land in the fresh database.
        closeWindow();
        // Each row starts from the imported database.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& stored) { stored = initial; }));
        // The meet, team and page are chosen before the window exists, so its first page is
        // already built for them.
        nav.setMeetID(meetID);
        nav.setTeamID(teamID);
        nav.setSelection(page);
        MainWindowServices services;
        // The services are plain pointers to members of this fixture, which therefore have to
        // outlive the window.
        services.defaults = defaults.get();
        services.hud = &hud;
        services.live = &live;
        services.pinch = pinch.get();
        services.scheduler = &scheduler;
        window = std::make_unique<MainWindow>(store, nav, *scale, services);
        window->resize(1366, 768);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window. Without one, focusWidget() and hasFocus() would
        // not report the field being typed in.
        QApplication::setActiveWindow(window.get());
        test::settle(100);
        // A failed assertion returns from open() and not from its caller, which is why the callers
        // still test the page before they use it.
        ASSERT_TRUE(window->currentPage());
    }

    // Searches by id on every call, since a pointer kept across a change of the database could
    // dangle. Use the result before the next change.
    const SwimResult* swim() const
    {
        for (const SwimResult& s : store.db().results) {
            if (s.id == swimID)
                return &s;
        }
        return nullptr;
    }

    const MeetEntry* entry() const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.id == entryID)
                return &e;
        }
        return nullptr;
    }

    const MeetEvent* event(const QUuid& id) const
    {
        for (const Meet& meet : store.db().meets) {
            for (const MeetEvent& e : meet.events) {
                if (e.id == id)
                    return &e;
            }
        }
        return nullptr;
    }

    // The standard row's short-course-yards cut of its one column.
    QString standardCut() const
    {
        // Reads the first column of the first course, the cell the Standards row edits. It starts
        // as 35.00, and a row that has gone gives an empty string, which matches no expected
        // value.
        for (const TimeStandardSet& set : store.db().standards) {
            for (const StandardRow& row : set.rows) {
                if (row.id == standardRowID)
                    return QString::number(row.faster[0][0], 'f', 2);
            }
        }
        return QString();
    }

    const RecordRow* recordRow() const
    {
        for (const RecordSet& set : store.db().recordSets) {
            for (const RecordRow& row : set.rows) {
                if (row.id == recordRowID)
                    return &row;
            }
        }
        return nullptr;
    }

    // The Results page keying the swim's event, the swim in the editor.
    ResultEditorWidget* resultEditor()
    {
        open(SidebarItem::results);
        auto* page = qobject_cast<ResultsView*>(window->currentPage());
        // Null tells the caller that the page or its keying mode is not there; the field then
        // stays empty and the test's assertion reports it.
        if (!page || !page->keyByEvent())
            return nullptr;
        ResultsKeyByEvent* keying = page->keyByEvent();
        keying->chooseEvent(eventID);
        // The pane is looked for after pending events have run, since choosing the event may not
        // build it at once.
        test::settle(50);
        if (!keying->pane())
            return nullptr;
        // The selection is set directly in the model's state, so the pane has to be refreshed by
        // hand before its editor shows the swim.
        keying->model().state().selection = {swimID};
        keying->pane()->refresh();
        test::settle(50);
        return keying->pane()->findChild<ResultEditorWidget*>();
    }

    // Carries out one cause while a field still holds uncommitted text. Two of the causes make the
    // same change by different routes, so a difference between them comes from the route and not
    // from the data. It does not wait for the page; the tests do that afterwards.
    void cause(Cause c)
    {
        // An athlete renamed, and a row more in every list: a swimmer of
        // the team with a swim and an entry in the event, an event of the
        // meet, a record.
        const auto rename = [this](TeamDatabase& db) {
            // Every list gains a row as well as the rename, so the pages have a reason to draw
            // again and not just to repaint one name.
            for (Athlete& athlete : db.athletes) {
                if (athlete.id == renamedID)
                    athlete.firstName += QStringLiteral("x");
            }
            Athlete added;
            added.teamID = teamID;
            added.firstName = QStringLiteral("Zoe");
            added.lastName = QStringLiteral("Abbott");
            added.gender = Gender::female;
            db.athletes.push_back(added);
            for (const SwimResult& swim : db.results) {
                if (swim.id == swimID) {
                    SwimResult more = swim;
                    more.id = newRecordID();
                    more.athleteID = added.id;
                    // Five seconds slower than the original, so the added swim is a result of its
                    // own and not an equal one.
                    more.time = swim.time + 5;
                    db.results.push_back(more);
                    // The loop must end here: appending to the list it walks may have invalidated
                    // both the iterator and the reference to swim.
                    break;
                }
            }
            MeetEntry entered;
            entered.meetID = meetID;
            entered.eventID = entryEventID;
            entered.athleteID = added.id;
            entered.teamID = teamID;
            db.entries.push_back(entered);
            for (Meet& meet : db.meets) {
                // The check for events comes first because front() on an empty vector is
                // undefined.
                if (meet.id == meetID && !meet.events.empty()) {
                    MeetEvent more = meet.events.front();
                    more.id = newRecordID();
                    more.number = 900;
                    meet.events.push_back(more);
                }
            }
            for (RecordSet& set : db.recordSets) {
                // Copies the first row, so each set needs at least one; the set made in SetUp has
                // two.
                RecordRow more = set.rows.front();
                more.id = newRecordID();
                // A distance of 200 keeps the new row apart from the 50 and the 100 already in the
                // set.
                more.distance = 200;
                set.rows.push_back(more);
            }
            for (TimeStandardSet& set : db.standards) {
                StandardRow more = set.rows.front();
                more.id = newRecordID();
                more.distance = 200;
                set.rows.push_back(more);
            }
        };
        switch (c) {
        case Cause::syncArrival:
            // The change goes in as one received from elsewhere, not as a command of this window.
            ASSERT_TRUE(store.applySyncChange(rename));
            break;
        case Cause::editElsewhere:
            // The same change as a named command, the route an edit made in the program takes.
            ASSERT_TRUE(store.mutate(QStringLiteral("Edit Athlete"), rename));
            break;
        case Cause::meetAgain:
            // The database is left alone here. The page loses its rows because another meet is
            // shown.
            nav.setMeetID(otherMeetID);
            // Lets the page draw the other meet before the first is chosen again. Without the
            // pause the two choices could run together and the rows might never be replaced.
            test::settle(20);
            nav.setMeetID(meetID);
            break;
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    // Declared before hud, whose initializer takes it; members are built in the order they are
    // declared.
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> pinch;
    // The untouched starting point. open() copies it into the store, so a change made for one
    // field does not carry over to the next.
    TeamDatabase initial;
    DatabaseStore store;
    NavigationState nav;
    // Declared after the objects it is given, so it is also destroyed before them should a test
    // end early.
    std::unique_ptr<MainWindow> window;
    // Ids rather than pointers, because the records are replaced whenever the store is reset.
    // eventID is the event with the result and entryEventID is its twin with the entry.
    QUuid meetID, otherMeetID, teamID, swimID, eventID, renamedID, entryID, enteredID, recordRowID, recordSetID, entryEventID, standardRowID, standardSetID;
};

// Selects what the field holds and types `text` over it, as after a click.
void typeOver(QWidget* field, const QString& text)
{
    // Focus comes first, since selecting and typing act on the field as a user would find it after
    // a click.
    field->setFocus(Qt::MouseFocusReason);
    if (auto* date = qobject_cast<QDateEdit*>(field))
        date->selectAll();
    else
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Sends the characters one by one with no Enter or Tab after them, so the text stays
    // uncommitted. That is the state both tests start from.
    QTest::keyClicks(field, text);
}

// The fields of the rows, one of each kind a page holds, and a typo for
// those that read what is typed.
struct FieldRow {
    const char* name;
    // Null for a field that has no typo to try; the second test passes over such a row.
    const char* typo;
    // What draws these rows again.
    std::vector<Cause> causes;
    // Opens the page on a fresh database and returns the field ready for typing. On a failed step
    // it returns a Field whose focus is null.
    std::function<Field(RowsRebuilt&)> make;
};

// The table is built once and shared by both tests. That works because the make functions capture
// nothing and receive the running fixture as an argument.
const std::vector<FieldRow>& fieldRows()
{
    static const std::vector<FieldRow> rows = {
        {"Results editor's time", "2:1q", {Cause::meetAgain},
         [](RowsRebuilt& t) {
             Field f;
             ResultEditorWidget* editor = t.resultEditor();
             // The early return leaves focus null, which the test reports as a failure under this
             // row's name.
             if (!editor)
                 return f;
             f.focus = editor->timeField()->lineEdit();
             f.typed = QStringLiteral("1:11.11");
             // One minute and 11.11 seconds, so 60 + 11.11 = 71.11.
             f.expected = QStringLiteral("71.11");
             f.stored = [&t] { return t.swim() ? QString::number(t.swim()->time, 'f', 2) : QString(); };
             return f;
         }},
        {"Results editor's heat", "8x", {Cause::meetAgain},
         [](RowsRebuilt& t) {
             Field f;
             ResultEditorWidget* editor = t.resultEditor();
             if (!editor)
                 return f;
             // Takes the first whole-number field in the editor, so the heat must stay ahead of
             // any other. With no such field, value(0) gives null instead of reading past the
             // list.
             f.focus = editor->findChildren<SelectAllIntField*>().value(0);
             f.typed = QStringLiteral("9");
             f.expected = QStringLiteral("9");
             f.stored = [&t] { return t.swim() ? QString::number(t.swim()->heat) : QString(); };
             return f;
         }},
        {"Results editor's swim date", nullptr, {Cause::meetAgain},
         [](RowsRebuilt& t) {
             Field f;
             ResultEditorWidget* editor = t.resultEditor();
             if (!editor)
                 return f;
             auto* picker = editor->findChild<OptionalDatePicker*>();
             // The keys go to the date edit inside the optional picker, which is also the type
             // typeOver() selects in its own way.
             f.focus = picker ? picker->picker() : nullptr;
             f.typed = QStringLiteral("6/27/2026");
             f.expected = QStringLiteral("2026-06-27");
             f.stored = [&t] {
                 // The date is optional, so a swim without one reads as an empty string. ISO form
                 // keeps the comparison independent of the locale used for typing.
                 return t.swim() && t.swim()->swimDate ? t.swim()->swimDate->date().toString(Qt::ISODate)
                                                       : QString();
             };
             return f;
         }},
        {"Entries row's heat", "7x", {Cause::syncArrival, Cause::editElsewhere, Cause::meetAgain},
         [](RowsRebuilt& t) {
             Field f;
             t.open(SidebarItem::entries);
             auto* page = qobject_cast<EntriesView*>(t.window->currentPage());
             if (!page || !page->byEvent())
                 return f;
             // Chooses the entry twin and not the swim's own event, because that is where SetUp
             // put the entry.
             page->byEvent()->selectEvent(t.entryEventID);
             test::settle(50);
             auto* pane = qobject_cast<IndividualEntryPane*>(page->byEvent()->pane());
             if (!pane || !pane->rowView(t.enteredID))
                 return f;
             // The heat field is a wrapper; the widget that takes the keys is found inside it.
             f.focus = pane->rowView(t.enteredID)->heatField()->findChild<SelectAllIntField*>();
             f.typed = QStringLiteral("7");
             f.expected = QStringLiteral("7");
             f.stored = [&t] { return t.entry() ? QString::number(t.entry()->heat) : QString(); };
             return f;
         }},
        {"Records grid, a record's time", "2:1q", {Cause::syncArrival, Cause::editElsewhere},
         [](RowsRebuilt& t) {
             Field f;
             t.open(SidebarItem::records);
             auto* page = qobject_cast<RecordsView*>(t.window->currentPage());
             if (!page)
                 return f;
             page->model().selectOnly(t.recordSetID);
             test::settle(50);
             auto* editor = qobject_cast<RecordSetEditor*>(page->frame()->detail());
             if (!editor)
                 return f;
             // The row is found by the record's id, so the test does not depend on the order in
             // which the grid shows its rows.
             const QModelIndex cell
                 = editor->rowsModel()->index(editor->rowsModel()->rowOf(t.recordRowID), RecordRowsModel::record);
             editor->table()->setFocus();
             editor->table()->setCurrentIndex(cell);
             editor->table()->edit(cell);
             // Opening the cell's editor moves the focus into it, so the focused widget is the
             // editor. If the focus is still on the table, no editor opened, and the field is
             // reported as missing.
             f.focus = QApplication::focusWidget();
             if (f.focus == editor->table())
                 f.focus = nullptr;
             f.typed = QStringLiteral("24.56");
             f.expected = QStringLiteral("24.56");
             f.stored = [&t] { return t.recordRow() ? QString::number(t.recordRow()->time, 'f', 2) : QString(); };
             return f;
         }},
        {"Standards grid, a cut", "2:1q", {Cause::syncArrival, Cause::editElsewhere},
         [](RowsRebuilt& t) {
             Field f;
             t.open(SidebarItem::standards);
             auto* page = qobject_cast<StandardsView*>(t.window->currentPage());
             if (!page)
                 return f;
             page->model().selectOnly(t.standardSetID);
             test::settle(50);
             auto* editor = qobject_cast<StandardSetEditor*>(page->frame()->detail());
             if (!editor)
                 return f;
             CutGridModel* grid = editor->gridModel();
             // Walks the grid until the row with the standard's id. If none matches, row ends at
             // rowCount(), past the last row, and there is no cell to edit.
             int row = 0;
             while (row < grid->rowCount() && grid->rowID(row) != t.standardRowID)
                 ++row;
             // Column 2 has to be the cell that standardCut() reads. Any other column would store
             // the 33.33 elsewhere and the check would fail.
             const QModelIndex cell = grid->index(row, 2);
             editor->grid()->setFocus();
             editor->grid()->setCurrentIndex(cell);
             editor->grid()->edit(cell);
             f.focus = QApplication::focusWidget();
             // Focus still on the grid means the cell did not open for editing.
             if (f.focus == editor->grid())
                 f.focus = nullptr;
             f.typed = QStringLiteral("33.33");
             f.expected = QStringLiteral("33.33");
             f.stored = [&t] { return t.standardCut(); };
             return f;
         }},
    };
    return rows;
}

// Goes through each field with each of its causes, starting from a fresh window every time: type,
// bring on the change, let the page settle, then read the database.
TEST_F(RowsRebuilt, TheFieldBeingEditedIsCommittedBeforeTheRowsAreDrawnAgain)
{
    for (const FieldRow& row : fieldRows()) {
        for (const Cause c : row.causes) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << causeName(c));
            Field f = row.make(*this);
            ASSERT_TRUE(f.focus);
            ASSERT_TRUE(f.focus->isVisible());
            typeOver(f.focus, f.typed);
            // Guards the final check. If the value were already stored at this point, the test
            // would pass without the redraw having committed anything.
            ASSERT_NE(f.stored(), f.expected) << "nothing is written while typing";
            // Becomes null by itself when the page deletes the field during the redraw. The raw
            // pointer in f.focus would dangle, so it is not used after the change.
            const QPointer<QWidget> field = f.focus;
            cause(c);
            test::settle(100);
            // A field the rows kept still holds what was typed: leaving it
            // writes it as ever.
            if (field && field->hasFocus())
                field->clearFocus();
            EXPECT_EQ(f.stored(), f.expected);
        }
    }
}

// A typo in the field as the rows go is told as leaving the field tells
// it, and the stored value stays.
TEST_F(RowsRebuilt, ATypoInTheFieldIsToldAndTheStoredValueKept)
{
    // Same course as the test above, but with text that cannot be read, such as 2:1q for a time,
    // and with the announcements counted.
    for (const FieldRow& row : fieldRows()) {
        if (!row.typo)
            continue;
        for (const Cause c : row.causes) {
            SCOPED_TRACE(testing::Message() << row.name << " \"" << row.typo << "\", " << causeName(c));
            Field f = row.make(*this);
            ASSERT_TRUE(f.focus);
            // Read before typing, so the later comparison is with the value this very row started
            // from.
            const QString before = f.stored();
            // The counter runs on from row to row, so what matters is its growth since this point
            // and not its value.
            const unsigned long long told = fieldProblemsAnnounced();
            typeOver(f.focus, QString::fromUtf8(row.typo));
            const QPointer<QWidget> field = f.focus;
            cause(c);
            test::settle(100);
            // Still in a field the rows kept, the typo is told on leaving.
            if (field && field->hasFocus())
                field->clearFocus();
            // Neither a half-read value nor an empty one may replace what was there: a record of
            // 30.00 still reads 30.00 after 2:1q.
            EXPECT_EQ(f.stored(), before);
            // Asks for at least one announcement, not exactly one, so a typo told twice also
            // passes.
            EXPECT_GT(fieldProblemsAnnounced(), told) << "the typo is told";
        }
    }
}

} // namespace
} // namespace rows_rebuilt_test
} // namespace qvl
