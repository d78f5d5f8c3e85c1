/*
 * Exercises the meet events editor through its real widgets and checks what reaches the team
 * store, with reference pictures of both faces at the end. The fixture loads one meet with three
 * entry events and one result event, opens the editor in a window of its own, and finds cell
 * widgets by row, column and object name. Tests type, press keys or emit a combo box's signal, let
 * the event loop settle, then compare the stored event, the widget text, the store revision and
 * the undo name. The editor and its window share one lifetime: both must be reset before the
 * fixture goes down or before the editor is opened again.
 */
#include "meets_fixture.h"

#include "common/gui_test_support.h"
#include "ui/appearance.h"
#include "ui/select_all_fields.h"
#include "ui/time_field.h"
#include "ui/zoom_environment.h"
#include "views/meets/event_cells.h"
#include "views/meets/meet_editor.h"
#include "views/meets/meet_events_editor.h"
#include "views/meets/meets_view.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::eventOf;
using test::meetOn;

// Sets only the fields the tests vary; whatever else the event holds comes from eventOf, so ages,
// fee, rounds and division stay at that helper's values until a test changes them.
MeetEvent swimEvent(EventKind kind, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent event = eventOf(kind, number);
    event.gender = gender;
    event.stroke = stroke;
    event.distance = distance;
    event.isRelay = relay;
    return event;
}

// A high-school dual meet: twelve events for girls and for boys, with
// diving and three relays, some cuts, fees and a division.
std::vector<MeetEvent> dualMeetEvents()
{
    struct Base {
        Stroke stroke;
        qint64 distance;
        bool relay;
    };
    const std::vector<Base> bases{
        {Stroke::im, 200, true},     {Stroke::free, 200, false}, {Stroke::im, 200, false},
        {Stroke::free, 50, false},   {Stroke::diving, 0, false}, {Stroke::fly, 100, false},
        {Stroke::free, 100, false},  {Stroke::free, 500, false}, {Stroke::free, 200, true},
        {Stroke::back, 100, false},  {Stroke::breast, 100, false}, {Stroke::free, 400, true},
    };
    // The outer loop runs over the bases and the inner over the genders, so a girls' event has an
    // odd number and the boys' event of the same swim the next even one. Twelve bases give numbers
    // 1 to 24, and diving, the fifth base, gets 9 and 10.
    std::vector<MeetEvent> events;
    qint64 number = 1;
    for (const Base& base : bases) {
        for (Gender gender : {Gender::female, Gender::male}) {
            // number is already one ahead once this call returns, so the remainders below are
            // taken from the next event's number, not this one's.
            MeetEvent event = swimEvent(EventKind::entry, number++, gender, base.stroke, base.distance, base.relay);
            if (event.isDiving()) {
                event.numDives = 6;
                event.diveBoard = 1;
            }
            event.lowAge = 14;
            event.highAge = 18;
            event.session = 1;
            // With number one ahead, events 4, 9, 14, 19 and 24 get PF. Event 4, for example, is
            // tested as 5 % 5 == 0.
            event.rounds = number % 5 == 0 ? QStringLiteral("PF") : QStringLiteral("F");
            event.fee = event.isRelay ? 12 : 6.5;
            // Diving has distance 0, which would turn the product into a cut of zero, so it gets
            // no cut. A girls' 200 gets 200 * 0.62 = 124 seconds in fasterY and 124 * 1.11 =
            // 137.64 in fasterS.
            if (!event.isDiving()) {
                event.qualifying.fasterY = event.distance * (gender == Gender::female ? 0.62 : 0.55);
                event.qualifying.fasterS = event.qualifying.fasterY * 1.11;
            }
            // The same shift applies here: event 2 is tested as 3 % 3 == 0 and becomes JV, as do
            // 5, 8 and on up to 23.
            event.division = number % 3 == 0 ? QStringLiteral("JV") : QStringLiteral("V");
            events.push_back(event);
        }
    }
    return events;
}

// Base for the interaction tests and, through a subclass, for the pictures. It keeps its own copy
// of the meet as first loaded, so tests can name events by id even after the store has changed.
class MeetEventsEditorViewTest : public test::MeetsFixture {
protected:
    void SetUp() override
    {
        MeetsFixture::SetUp();
        meet = meetOn(QStringLiteral("Harbor Dual"), -3, -3);
        // Three entry events and one result event. The result event repeats number 1 and the same
        // swim, so a table that mixed the kinds would show four rows instead of three.
        meet.events = {swimEvent(EventKind::entry, 1, Gender::female, Stroke::free, 200),
                       swimEvent(EventKind::entry, 2, Gender::male, Stroke::back, 100),
                       swimEvent(EventKind::entry, 3, Gender::female, Stroke::breast, 50),
                       swimEvent(EventKind::result, 1, Gender::female, Stroke::free, 200)};
        meet.templateName = QStringLiteral("NFHS Dual Meet");
        TeamDatabase db;
        db.meets = {meet};
        // V is stored before JV, while the division menu is expected to list JV first. That lets a
        // test tell the menu's order from the stored order.
        db.codes = {Code{QUuid::createUuid(), CodeType::meetDivision, QStringLiteral("V"), {}},
                    Code{QUuid::createUuid(), CodeType::meetDivision, QStringLiteral("JV"), {}}};
        load(db);
    }

    void TearDown() override
    {
        // The window is the editor's Qt parent and would delete it as a child. Destroying the
        // editor first detaches it from the window; the other way round, the unique_ptr would be
        // left holding a deleted widget. Both go before the base fixture tears down, since the
        // editor was built on its store and defaults.
        editor.reset();
        window.reset();
        MeetsFixture::TearDown();
    }

    // Builds and shows the editor at the given zoom, with the window scaled to match: 900 x 560 at
    // zoom 1, 1125 x 700 at 1.25. A second call in one test needs editor and window reset first,
    // because assigning the new window destroys the old one together with its child editor while
    // the editor pointer still refers to it.
    MeetEventsEditor& open(double zoom = 1.0)
    {
        window = std::make_unique<QWidget>();
        window->resize(int(900 * zoom), int(560 * zoom));
        editor = std::make_unique<MeetEventsEditor>(store, *defaults, meet.id, zoom, window.get());
        // Answers yes to any confirmation and records the message, so no dialog blocks the test
        // and the wording can be checked afterwards. The second text is ignored.
        editor->model().setConfirm([this](const QString& message, const QString&) {
            asked.append(message);
            return true;
        });
        editor->resize(window->size());
        window->show();
        window->activateWindow();
        // Keyboard focus is only reported in an active window, so the hasFocus checks and
        // key-driven tests depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        test::settle(50);
        return *editor;
    }

    // The index is a position in the stored list, which holds both kinds, and not a table row. The
    // two agree at first for the entry events but part once a number edit reorders the rows.
    MeetEvent storedEvent(int index) const { return store.db().meets[0].events[size_t(index)]; }

    // Finds a widget inside a cell by object name, or the first of type W when no name is given.
    // The result is null when the cell or the child is missing, so callers that go on to use it
    // should assert first. Look widgets up again after a change that may rebuild or reorder cells.
    template <typename W>
    W* in(int row, int column, const char* name = nullptr) const
    {
        EventCell* cell = editor->cell(row, column);
        // A fatal assertion cannot be used in a function that returns a value, hence the
        // expectation followed by an explicit null return.
        EXPECT_TRUE(cell) << row << "," << column;
        if (!cell)
            return nullptr;
        return name ? cell->findChild<W*>(QString::fromLatin1(name)) : cell->findChild<W*>();
    }

    void typeAndReturn(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // With the old text selected, the first key replaces it; otherwise the typed text would be
        // added to the stored value.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        test::settle(30);
    }

    Meet meet;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<MeetEventsEditor> editor;
    QStringList asked;
};

TEST_F(MeetEventsEditorViewTest, ShowsOneKindWithItsTexts)
{
    MeetEventsEditor& view = open();
    EXPECT_EQ(view.table()->model()->rowCount(), 3);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("3 events"));
    EXPECT_TRUE(view.templateLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.templateLabel()->text(), QStringLiteral("· Template: NFHS Dual Meet"));
    EXPECT_TRUE(view.kindNoteLabel()->text().startsWith(QStringLiteral("Entry events define")));
    // Nothing is selected yet, and both buttons act on the selection.
    EXPECT_FALSE(view.duplicateButton()->isEnabled());
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_FALSE(view.fromFileButton()) << "nothing implements the import yet";
    // The width of 64 holds at zoom 1, the default of open().
    EXPECT_EQ(view.table()->horizontalHeader()->sectionSize(0), 64);
    EXPECT_EQ(view.table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    view.kindButton(EventKind::result)->click();
    EXPECT_EQ(view.table()->model()->rowCount(), 1);
    EXPECT_TRUE(view.kindNoteLabel()->text().startsWith(QStringLiteral("Result events describe")));
}

TEST_F(MeetEventsEditorViewTest, TabMovesAcrossARowsFieldsAndReturnCommits)
{
    open();
    auto* number = in<SelectAllIntField>(0, EventsTableModel::numberColumn, "eventNumber");
    auto* letter = in<QLineEdit>(0, EventsTableModel::numberColumn, "eventLetter");
    auto* gender = in<QComboBox>(0, EventsTableModel::genderColumn);
    auto* low = in<SelectAllIntField>(0, EventsTableModel::agesColumn, "eventLowAge");
    ASSERT_TRUE(number && letter && gender && low);
    number->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return number->hasFocus(); }));
    // The key goes to the widget that holds focus rather than to a named field, so each Tab starts
    // from where the previous one really landed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(letter->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(gender->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(low->hasFocus());

    typeAndReturn(letter, QStringLiteral("ab"));
    EXPECT_EQ(storedEvent(0).letter, QStringLiteral("A"));
    EXPECT_EQ(letter->text(), QStringLiteral("A")) << "the stored letter, not the typed text";

    auto* session = in<SelectAllIntField>(0, EventsTableModel::sessionColumn);
    typeAndReturn(session, QStringLiteral("3"));
    EXPECT_EQ(storedEvent(0).session, 3);

    // The revision is taken after the valid edit, so an unchanged number proves that the rejected
    // text caused no write at all, not merely that the value came out the same.
    const quint64 revision = store.revision();
    typeAndReturn(session, QStringLiteral("zzz"));
    EXPECT_EQ(store.revision(), revision) << "text that is no number keeps the value";
    EXPECT_EQ(session->text(), QStringLiteral("3"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Event")) << "cell edits are steps of their own";
}

TEST_F(MeetEventsEditorViewTest, NumberEditReordersRowsAndKeepsTheFocusedField)
{
    open();
    auto* number = in<SelectAllIntField>(0, EventsTableModel::numberColumn, "eventNumber");
    ASSERT_TRUE(number);
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("9"));
    // Tab instead of Return makes the commit and the focus move happen together. Number 9 sorts
    // after 2 and 3, so the event goes from row 0 to row 2 while focus is on its way to the next
    // field.
    QTest::keyClick(number, Qt::Key_Tab);
    test::settle(50);
    // Only the table order changes: the event keeps position 0 in the stored list.
    EXPECT_EQ(storedEvent(0).number, 9);
    auto* last = in<SelectAllIntField>(2, EventsTableModel::numberColumn, "eventNumber");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), QStringLiteral("9"));
    EXPECT_TRUE(in<QLineEdit>(2, EventsTableModel::numberColumn, "eventLetter")->hasFocus())
        << "Tab goes on in the event's new row";
}

TEST_F(MeetEventsEditorViewTest, StrokeMenuSwitchesTheCellToDiving)
{
    open();
    auto* stroke = in<QComboBox>(0, EventsTableModel::eventColumn, "eventStroke");
    auto* distance = in<SelectAllIntField>(0, EventsTableModel::eventColumn, "eventDistance");
    ASSERT_TRUE(stroke && distance);
    EXPECT_EQ(stroke->count(), 8);
    EXPECT_EQ(stroke->currentText(), QStringLiteral("Free"));
    const int diving = stroke->findData(QStringLiteral("F|I"));
    // A change of index made in code does not emit activated, which Qt keeps for a user's choice.
    // Emitting it directly stands in for picking the item without opening the popup.
    Q_EMIT stroke->activated(diving);
    test::settle(30);
    EXPECT_EQ(storedEvent(0).stroke, Stroke::diving);
    EXPECT_EQ(storedEvent(0).numDives, 6);
    auto* dives = in<QComboBox>(0, EventsTableModel::eventColumn, "eventDives");
    auto* board = in<QComboBox>(0, EventsTableModel::eventColumn, "eventBoard");
    ASSERT_TRUE(dives && board);
    EXPECT_TRUE(dives->isVisibleTo(editor.get()));
    // The distance field is looked up again instead of reusing the earlier pointer, in case the
    // switch rebuilt the cell.
    EXPECT_FALSE(in<SelectAllIntField>(0, EventsTableModel::eventColumn, "eventDistance")->isVisibleTo(editor.get()));
    EXPECT_EQ(dives->currentText(), QStringLiteral("6 dives"));
    // The switch leaves the event with 6 dives but no board, and the dash shows that the board is
    // still to be chosen.
    EXPECT_EQ(board->currentText(), QStringLiteral("Board —"));
}

// A diving event's Event cell lies on two lines: its row is as tall as the
// cell needs, on the events face only, and the other rows keep one line.
TEST_F(MeetEventsEditorViewTest, ADivingRowIsTallEnoughForItsTwoLinesOnTheEventsFace)
{
    MeetEventsEditor& view = open(1.25);
    QHeaderView* rows = view.table()->verticalHeader();
    // Measured while row 0 is still a swim, so it serves as the one-line height for the
    // comparisons below.
    const int oneLine = rows->sectionSize(0);
    EXPECT_EQ(rows->sectionSize(1), oneLine);
    auto* stroke = in<QComboBox>(0, EventsTableModel::eventColumn, "eventStroke");
    ASSERT_TRUE(stroke);
    Q_EMIT stroke->activated(stroke->findData(QStringLiteral("F|I")));
    ASSERT_TRUE(test::waitUntil([&] { return storedEvent(0).stroke == Stroke::diving; }, 30000));
    // The rows are laid out again after the model tells of the change.
    EXPECT_TRUE(test::waitUntil([&] { return rows->sectionSize(0) > oneLine; }, 30000));
    EventCell* cell = view.cell(0, EventsTableModel::eventColumn);
    ASSERT_TRUE(cell);
    // Being taller than one line is not enough; the row must also hold the cell's own minimum
    // height, or the second line would be cut off.
    EXPECT_GE(rows->sectionSize(0), cell->minimumSizeHint().height());
    EXPECT_EQ(rows->sectionSize(1), oneLine);

    view.faceButton(true)->click();
    EXPECT_TRUE(test::waitUntil([&] { return rows->sectionSize(0) == oneLine; }, 30000))
        << "the times and fees face has no two-line cell";
    view.faceButton(false)->click();
    EXPECT_TRUE(test::waitUntil([&] { return rows->sectionSize(0) > oneLine; }, 30000));
}

TEST_F(MeetEventsEditorViewTest, StoredValuesOutsideAMenuShowNoChoiceAndAreNotWritten)
{
    // Writes values the menus do not offer straight into the store, before the editor exists. The
    // revision is read after this, so a later difference could only come from opening the editor
    // or switching its face.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        MeetEvent& event = db.meets[0].events[0];
        event.rounds = QStringLiteral("X");
        event.stroke = Stroke::diving;
        event.distance = 0;
        event.numDives = 7;
        event.diveBoard = 2;
        event.division = QStringLiteral("Gone");
        db.meets[0].events[1].isRelay = true; // a back relay
    }));
    const quint64 revision = store.revision();
    open();
    EXPECT_EQ(in<QComboBox>(0, EventsTableModel::roundsColumn)->currentIndex(), -1);
    EXPECT_EQ(in<QComboBox>(0, EventsTableModel::eventColumn, "eventDives")->currentIndex(), -1);
    EXPECT_EQ(in<QComboBox>(0, EventsTableModel::eventColumn, "eventBoard")->currentIndex(), -1);
    auto* backRelay = in<QComboBox>(1, EventsTableModel::eventColumn, "eventStroke");
    // One more than the eight strokes of an ordinary row: a stored back relay gets an item of its
    // own, unlike the dives, board and rounds above, which show no choice.
    EXPECT_EQ(backRelay->count(), 9);
    EXPECT_EQ(backRelay->currentText(), QStringLiteral("Back Relay"));
    editor->faceButton(true)->click();
    test::settle(30);
    // Index 0 is the dash for no division, so -1 keeps an unknown division apart from an empty
    // one.
    EXPECT_EQ(in<QComboBox>(0, EventsTableModel::divisionColumn)->currentIndex(), -1);
    EXPECT_EQ(store.revision(), revision) << "showing writes nothing";
}

// Every band says its words beside its numbers in the table's usual width: a
// band with an open end in its short form when "6 & Under" does not fit.
TEST_F(MeetEventsEditorViewTest, EveryAgeBandShowsItsWordsOrTheirShortForm)
{
    const struct {
        qint64 low, high;
        QStringList shown; // either is right, by the width the cell has
    } bands[] = {{0, 6, {"6 & Under", "6U"}}, {7, 8, {"7-8"}}, {15, 99, {"15 & Over", "15+"}}};
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        // Band i goes to stored event i, which is also row i, since the first three events are the
        // entry events in number order.
        for (size_t i = 0; i < std::size(bands); ++i) {
            db.meets[0].events[i].lowAge = bands[i].low;
            db.meets[0].events[i].highAge = bands[i].high;
        }
    }));
    for (const double zoom : {1.0, 1.25}) {
        SCOPED_TRACE(zoom);
        open(zoom);
        for (int row = 0; row < int(std::size(bands)); ++row) {
            SCOPED_TRACE(row);
            auto* label = in<QLabel>(row, EventsTableModel::agesColumn, "eventAgeLabel");
            ASSERT_TRUE(label);
            EXPECT_TRUE(bands[row].shown.contains(label->text())) << label->text().toStdString();
            // Compares the text's drawn width with the room in the label, so a wording that is
            // allowed but clipped still fails.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        }
        // Needed before the next pass calls open() again; the editor goes first, as in TearDown.
        editor.reset();
        window.reset();
    }
}

TEST_F(MeetEventsEditorViewTest, DeleteKeyAsksAndDeletesTheSelection)
{
    MeetEventsEditor& view = open();
    // Selects through the model and then checks the table's own selection, which shows that the
    // model's choice reaches the view.
    view.model().setSelection({meet.events[0].id, meet.events[2].id});
    EXPECT_EQ(view.table()->selectionModel()->selectedRows().size(), 2);
    EXPECT_TRUE(view.deleteButton()->isEnabled());
    view.table()->setFocus();
    QTest::keyClick(view.table(), Qt::Key_Delete);
    test::settle(30);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete 2 events?")});
    // Four stored events less two leaves entry event 2 and the result event, of which the table
    // shows only the entry event.
    EXPECT_EQ(store.db().meets[0].events.size(), 2u);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Events"));
    EXPECT_TRUE(view.model().selection().isEmpty());
    EXPECT_EQ(view.table()->model()->rowCount(), 1);
}

TEST_F(MeetEventsEditorViewTest, FaceSwitchKeepsTheSelectionAndKindSwitchClearsIt)
{
    MeetEventsEditor& view = open();
    view.model().setSelection({meet.events[1].id});
    view.faceButton(true)->click();
    test::settle(30);
    // The chosen face is kept in the defaults, where 1 means times and fees; other tests set this
    // key before opening to start on that face.
    EXPECT_EQ(defaults->integerValue(MeetEventsEditorModel::columnsKey()), 1);
    EXPECT_EQ(view.table()->model()->columnCount(), 8);
    EXPECT_EQ(view.model().selection(), QSet<QUuid>{meet.events[1].id});
    ASSERT_EQ(view.table()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.table()->selectionModel()->selectedRows().front().row(), 1);

    QMenu* menu = view.makeRowMenu(view.model().selection(), &view);
    ASSERT_EQ(menu->actions().size(), 3);
    // Action 0 duplicates the selection. The copy lands below the three existing entry events, in
    // row 3, and takes over the selection.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Event"));
    EXPECT_EQ(view.table()->selectionModel()->selectedRows().front().row(), 3) << "the copy is selected";
    // With an empty selection the menu is still built, but its first and last actions are
    // disabled.
    QMenu* empty = view.makeRowMenu({}, &view);
    EXPECT_FALSE(empty->actions().at(0)->isEnabled());
    EXPECT_FALSE(empty->actions().at(2)->isEnabled());

    view.kindButton(EventKind::result)->click();
    EXPECT_TRUE(view.model().selection().isEmpty());
    EXPECT_FALSE(view.deleteButton()->isEnabled());
}

TEST_F(MeetEventsEditorViewTest, TimesAndFeesCellsCommit)
{
    // Set before open(), so the editor starts on the times and fees face without a click.
    defaults->setValue(MeetEventsEditorModel::columnsKey(), 1);
    MeetEventsEditor& view = open();
    EXPECT_EQ(view.table()->model()->data(view.table()->model()->index(0, 0)).toString(), QStringLiteral("1"));
    auto* cut = in<TimeField>(0, EventsTableModel::cutYColumn);
    ASSERT_TRUE(cut);
    typeAndReturn(cut->lineEdit(), QStringLiteral("1:02.5"));
    // 1:02.5 is 60 + 2.5 = 62.5 seconds. The store holds seconds as a number, and the field then
    // rewrites its text with two decimals.
    EXPECT_DOUBLE_EQ(storedEvent(0).qualifying.fasterY, 62.5);
    EXPECT_EQ(cut->lineEdit()->text(), QStringLiteral("1:02.50"));

    auto* fee = in<SelectAllDoubleField>(0, EventsTableModel::feeColumn);
    typeAndReturn(fee, QStringLiteral("4.25"));
    EXPECT_EQ(storedEvent(0).fee, 4.25);
    typeAndReturn(fee, QStringLiteral("abc"));
    EXPECT_EQ(storedEvent(0).fee, 4.25);

    auto* division = in<QComboBox>(0, EventsTableModel::divisionColumn);
    ASSERT_EQ(division->count(), 3);
    EXPECT_EQ(division->itemText(0), QStringLiteral("—"));
    EXPECT_EQ(division->itemText(1), QStringLiteral("JV"));
    // The items are the dash, JV and V, so index 2 is V.
    Q_EMIT division->activated(2);
    EXPECT_EQ(storedEvent(0).division, QStringLiteral("V"));

    // Adds a code while the editor is open. The menus of all three rows must pick it up, with
    // Frosh sorted ahead of JV directly after the dash.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.codes.append(Code{QUuid::createUuid(), CodeType::meetDivision, QStringLiteral("Frosh"), {}});
    }));
    test::settle(30);
    for (int row = 0; row < 3; ++row) {
        auto* menu = in<QComboBox>(row, EventsTableModel::divisionColumn);
        ASSERT_EQ(menu->count(), 4) << row;
        EXPECT_EQ(menu->itemText(1), QStringLiteral("Frosh")) << row;
    }
}

TEST_F(MeetEventsEditorViewTest, IsTheMeetEditorsEventsTab)
{
    installMeetEventsEditorTab();
    // Tab 1 is the events tab, and storing it beforehand makes the meet editor open on it.
    defaults->setValue(MeetEditorModel::tabKey(), 1);
    MeetsView page(store, nav, *dataWindow, *defaults);
    nav.setMeetID(meet.id);
    page.resize(1100, 700);
    page.show();
    test::settle(50);
    ASSERT_TRUE(page.editor());
    EXPECT_TRUE(page.editor()->content()->findChild<MeetEventsEditor*>());
    // The factory is registered outside the page and outlives it, so it is cleared here to keep
    // the tab from carrying over into later tests.
    setMeetEditorTabFactory(1, {});
}

// ----- pictures ------------------------------------------------------------------------------------

class MeetEventsShotsTest : public MeetEventsEditorViewTest {
protected:
    // Takes one picture of one face in one colour scheme and then puts back what it changed for
    // the whole application. It closes the editor itself, so it can be called repeatedly within a
    // test.
    void shoot(bool timesAndFees, bool dark)
    {
        // A default-constructed QLocale is a copy of the current default, so it must be taken
        // before the next line replaces that. The fixed locale keeps number formatting in the
        // pictures independent of the machine.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[0].events = dualMeetEvents(); }));
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        defaults->setValue(MeetEventsEditorModel::columnsKey(), timesAndFees ? 1 : 0);
        const double zoom = 1.25;
        MeetEventsEditor& view = open(zoom);
        window->setPalette(scheme);
        window->resize(int(940 * zoom), int(640 * zoom));
        view.resize(window->size());
        // Positions 4 and 5 are the girls' and boys' 200 medley, so the picture also covers
        // selected rows.
        view.model().setSelection({storedEvent(4).id, storedEvent(5).id});
        test::settle(200);
        const QString face = timesAndFees ? QStringLiteral("times") : QStringLiteral("events");
        test::checkScreenshot(*window,
                              QStringLiteral("meets/events-") + face
                                  + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                              &scheme);
        editor.reset();
        window.reset();
        // Scheme and palette apply to the whole application, so a dark run would otherwise colour
        // whatever is shown next.
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(saved);
    }
};

TEST_F(MeetEventsShotsTest, EventsFace)
{
    for (bool dark : {false, true})
        shoot(false, dark);
}

TEST_F(MeetEventsShotsTest, TimesAndFeesFace)
{
    for (bool dark : {false, true})
        shoot(true, dark);
}

} // namespace
} // namespace qvl
