/*
 * Drives the Entries page and its widgets directly, with a store and a settings file in a
 * temporary directory, and reads the results back from labels, lists, undo names and settings. The
 * page decides which child view exists from the meet, team and mode. The event list and the
 * browser keep part of their state in the settings, so a second widget built on them picks up
 * where the first stopped. Widgets that are not shown need appear() called by hand, and their
 * parts are tested with isVisibleTo.
 */
#include "entries_fixture.h"
#include "ui/widget_test_support.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/brand_palette.h"
#include "ui/data_window_store.h"
#include "ui/select_all_fields.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "views/common/entries_team_picker.h"
#include "views/common/per_meet_memory.h"
#include "views/entries/entries_browser.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_view.h"
#include "views/entries/seed_slot_field.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

class EntriesWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
    }

    // Applies a change to the stored database without an undo step, then lets queued updates run,
    // so that widgets already listening have caught up before the test goes on.
    void replaceDatabase(const std::function<void(TeamDatabase&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo(change));
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    // The fixture stays as it was when a test edits the store, so its sizes and ids serve as the
    // state before.
    test::EntriesFixture f = test::makeEntriesFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
};

TEST_F(EntriesWidgets, ThePageShowsWhatToChooseNextAndCountsTheMeetsEntries)
{
    EntriesView page(store, nav, *dataWindow, nullptr, defaults.get());
    page.teamPicker()->appear();
    EXPECT_EQ(page.content(), EntriesContent::chooseMeet);
    // The page is not shown here, so isVisible would be false for all its parts; isVisibleTo tells
    // what would appear if the page were.
    EXPECT_FALSE(page.countsLabel()->isVisibleTo(&page));

    // A meet that was deleted: still the empty state, with its counts.
    nav.setMeetID(QUuid::createUuid());
    EXPECT_EQ(page.content(), EntriesContent::chooseMeet);
    EXPECT_TRUE(page.countsLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("0 ind · 0 relays"));

    // Two teams with entries at the meet and nothing remembered: no team yet.
    nav.setMeetID(f.meet.id);
    EXPECT_EQ(page.teamID(), std::nullopt);
    EXPECT_EQ(page.content(), EntriesContent::chooseTeam);
    EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("10 ind · 2 relays"));

    page.teamPicker()->setTeamID(f.abc.id);
    EXPECT_EQ(page.content(), EntriesContent::byEvent);
    EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("6 ind · 2 relays (ABC)"));
    // One choice in the picker reaches two places: the memory kept for this meet and the
    // navigation state.
    EXPECT_EQ(rememberedTeamID(f.meet.id, *defaults), f.abc.id);
    EXPECT_EQ(nav.teamID(), f.abc.id);

    // Browse needs no team and hides the lock.
    page.setMode(EntriesMode::browse);
    EXPECT_EQ(page.content(), EntriesContent::browse);
    EXPECT_FALSE(page.lockButton()->isVisibleTo(&page));
    page.setMode(EntriesMode::byName);
    EXPECT_EQ(page.content(), EntriesContent::byName);
    EXPECT_TRUE(page.lockButton()->isVisibleTo(&page));
}

TEST_F(EntriesWidgets, AMeetWhoseEntriesAllBelongToADeletedTeamBindsThatTeamAndAsksForOne)
{
    Meet other;
    MeetEvent event = test::makeEvent(1, Gender::female, Stroke::free, 50);
    other.events = {event};
    const QUuid gone = QUuid::createUuid();
    replaceDatabase([&](TeamDatabase& db) {
        db.meets.append(other);
        // The entries name the missing team themselves, which outranks the athletes' own team, so
        // both count for the missing one.
        db.entries << test::makeEntry(other, event, f.athletes[0].id, gone)
                   << test::makeEntry(other, event, f.athletes[1].id, gone);
    });
    nav.setMeetID(other.id);
    EntriesView page(store, nav, *dataWindow, nullptr, defaults.get());
    page.teamPicker()->appear();
    // The id is bound although no team has it. The content and the counts then deal with the
    // missing team each in their own way: one asks for a choice, the other prints empty
    // parentheses.
    EXPECT_EQ(page.teamID(), gone);
    EXPECT_EQ(page.content(), EntriesContent::chooseTeam);
    EXPECT_EQ(page.teamPicker()->comboBox()->currentIndex(), -1) << "no choice of the list matches";
    EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("2 ind · 0 relays ()"));
    page.setMode(EntriesMode::browse);
    EXPECT_EQ(page.content(), EntriesContent::browse) << "Browse keeps working";
}

TEST_F(EntriesWidgets, ByEventKeepsItsStateAcrossTeamChangesAndStartsAfreshAfterAnotherMode)
{
    rememberTeam(f.abc.id, f.meet.id, *defaults);
    nav.setMeetID(f.meet.id);
    EntriesView page(store, nav, *dataWindow, nullptr, defaults.get());
    page.teamPicker()->appear();
    ASSERT_EQ(page.content(), EntriesContent::byEvent);
    // A QPointer turns null when its object is destroyed, which lets the test tell a view that was
    // kept from one that was replaced.
    QPointer<EntriesByEvent> first = page.byEvent();
    ASSERT_TRUE(first);
    first->appear();
    first->setSwimUp(true);
    first->step(+1);
    EXPECT_EQ(first->eventID(), f.boys100Free.id);

    page.teamPicker()->setTeamID(f.rays.id);
    EXPECT_EQ(page.byEvent(), first.data()) << "a team change keeps the view";
    EXPECT_EQ(first->teamID(), f.rays.id);
    EXPECT_TRUE(first->swimUp());
    EXPECT_EQ(first->eventID(), f.boys100Free.id);

    page.setMode(EntriesMode::byName);
    // Already null when setMode returns: the view is destroyed during the switch and not at some
    // later turn of the event loop.
    EXPECT_TRUE(first.isNull());
    page.setMode(EntriesMode::byEvent);
    ASSERT_TRUE(page.byEvent());
    // Swim-up is held by the view and not in the settings, so it goes with the old view. The event
    // is different: it is remembered per meet.
    EXPECT_FALSE(page.byEvent()->swimUp()) << "built anew from the starting values";
}

TEST_F(EntriesWidgets, TheEventListRemembersTheSelectionPerMeetAndStepsWithoutWrapping)
{
    // A remembered event that no longer exists gives the first one, which
    // becomes the memory.
    rememberEventID(QUuid::createUuid(), QStringLiteral("entries"), f.meet.id, *defaults);
    // The remembered id matches no event of the meet, so the view has to fall back to the first
    // one and write that to the settings.
    EntriesByEvent view(store, f.meet.id, f.abc.id, nullptr, defaults.get());
    view.resize(1000, 600);
    ASSERT_TRUE(test::showAndActivate(&view));
    EXPECT_EQ(view.eventID(), f.girls100Free.id);
    EXPECT_EQ(rememberedEventID(QStringLiteral("entries"), f.meet.id, *defaults), f.girls100Free.id);
    EXPECT_EQ(view.eventList()->count(), 7) << "entry events only";
    EXPECT_EQ(view.counterLabel()->text(), QStringLiteral("Event 1 of 7"));
    EXPECT_FALSE(view.previousButton()->isEnabled());
    EXPECT_EQ(view.previousButton()->toolTip(), QStringLiteral("Previous event (Ctrl+Shift+Up)"));
    EXPECT_EQ(view.paneKind(), EntryPaneKind::individual);

    // Badges: the team's entries in each event.
    const auto badgeOf = [&](int row) { return view.eventList()->item(row)->data(kEventCountRole).toLongLong(); };
    EXPECT_EQ(badgeOf(0), 3) << "a scratched entry counts";
    EXPECT_EQ(view.eventList()->item(0)->data(kEventNumberRole).toString(), QStringLiteral("#1"));
    EXPECT_EQ(badgeOf(1), 1) << "an exhibition entry counts";
    EXPECT_EQ(badgeOf(6), 0) << "the diving entry is another team's";

    EXPECT_EQ(view.previousButton()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    EXPECT_EQ(view.nextButton()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));

    // Stepping between individual events keeps the pane; a relay gets its own.
    QPointer<QWidget> pane = view.pane();
    // The first two rows are both individual events, so the same pane object has to take on the
    // new event. The relay further down needs another kind of pane, and the old one is destroyed.
    view.nextButton()->click();
    EXPECT_EQ(view.eventID(), f.boys100Free.id);
    EXPECT_EQ(view.pane(), pane.data());
    EXPECT_EQ(rememberedEventID(QStringLiteral("entries"), f.meet.id, *defaults), f.boys100Free.id);
    view.selectEvent(f.girlsFreeRelay.id);
    EXPECT_EQ(view.paneKind(), EntryPaneKind::relay);
    EXPECT_TRUE(pane.isNull());
    view.selectEvent(f.diving.id);
    EXPECT_EQ(view.paneKind(), EntryPaneKind::diving);
    view.step(+1);
    EXPECT_EQ(view.eventID(), f.diving.id) << "no wrap-around after the last event";
    EXPECT_FALSE(view.nextButton()->isEnabled());

    // Clearing the selection removes the meet's memory; selecting the event
    // the memory already holds writes nothing.
    QStringList writes;
    // Connected only now, so the list counts the writes from here on: one for the selection, one
    // for clearing it, one made by the test itself, and none for choosing an event that is already
    // remembered.
    QObject::connect(defaults.get(), &UserDefaults::changed, defaults.get(), [&writes](const QString& key) { writes << key; });
    view.selectEvent(f.boys50Back.id);
    EXPECT_EQ(writes.count(), 1);
    view.eventList()->clearSelection();
    EXPECT_EQ(view.eventID(), std::nullopt);
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(rememberedEventID(QStringLiteral("entries"), f.meet.id, *defaults), std::nullopt);
    EXPECT_EQ(view.paneKind(), EntryPaneKind::none);
    // The header goes by whether the meet has events to list, the counter by whether one of them
    // is selected.
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_FALSE(view.counterLabel()->isVisible());
    rememberEventID(f.girls200IM.id, QStringLiteral("entries"), f.meet.id, *defaults);
    EXPECT_EQ(writes.count(), 3);
    view.eventList()->setCurrentRow(2);
    EXPECT_EQ(view.eventID(), f.girls200IM.id);
    EXPECT_EQ(writes.count(), 3);
    view.eventList()->clearSelection();
    view.step(-1);
    EXPECT_EQ(view.eventID(), f.girls100Free.id) << "from no event, either step selects the first";
}

TEST_F(EntriesWidgets, AMeetWithOnlyBlankEventsShowsNoHeaderAndAsksForAnEvent)
{
    Meet blankMeet;
    // Number 0 and distance 0 make this event blank, and the list leaves it out, so the meet has
    // an event and the view has nothing to select.
    blankMeet.events = {test::makeEvent(0, Gender::female, Stroke::free, 0)};
    replaceDatabase([&](TeamDatabase& db) { db.meets.append(blankMeet); });
    EntriesByEvent view(store, blankMeet.id, f.abc.id, nullptr, defaults.get());
    view.appear();
    EXPECT_EQ(view.eventList()->count(), 0);
    EXPECT_FALSE(view.header()->isVisibleTo(&view));
    EXPECT_EQ(view.paneKind(), EntryPaneKind::none);
}

class BrowserWidget : public EntriesWidgets {
protected:
    // The last argument of the browser is the question asked before deleting. This one notes the
    // number it was given in asked and replies with answer, so a test can count the questions and
    // no dialog is needed.
    std::unique_ptr<EntriesBrowser> makeBrowser(const std::optional<QUuid>& team, bool answer = true)
    {
        auto browser = std::make_unique<EntriesBrowser>(store, f.meet.id, team, nullptr, defaults.get(),
                                                        [this, answer](qint64 n) {
                                                            asked << n;
                                                            return answer;
                                                        });
        browser->appear();
        return browser;
    }
    QList<qint64> asked;
};

TEST_F(BrowserWidget, TheShowPickerFollowsThePageTeamAndHiddenSelectedRowsStayCountedAndActedOn)
{
    auto browser = makeBrowser(f.abc.id);
    // Six individual entries and two relays of ABC. All teams together give 12, which leaves 4 for
    // RAYS.
    EXPECT_EQ(browser->model()->rowCount(), 8);
    EXPECT_EQ(browser->showPicker()->currentText(), QStringLiteral("ABC"));
    EXPECT_EQ(browser->footerLabel()->text(), QStringLiteral("8 entries"));
    EXPECT_FALSE(browser->deleteButton()->isEnabled());

    // The user picks "All teams"; a new page team still moves the list.
    Q_EMIT browser->showPicker()->activated(0);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the test
    // emits it. Item 0 is the one for all teams.
    EXPECT_EQ(browser->model()->rowCount(), 12);
    browser->setTeamID(f.rays.id);
    EXPECT_EQ(browser->showPicker()->currentText(), QStringLiteral("RAYS"));

    // Select a RAYS row and an ABC row (under All teams), then show RAYS
    // only: the hidden ABC entry stays selected and is scratched too.
    browser->showTeam(std::nullopt);
    // A reference into the model, good until the list is rebuilt, so it is not used after the next
    // showTeam.
    const auto& rows = browser->model()->rows();
    const QUuid chen = f.db.entries[8].id;
    const QUuid roe = f.db.entries[0].id;
    browser->table()->selectRow(0);
    QItemSelectionModel* selection = browser->table()->selectionModel();
    for (int r = 0; r < int(rows.size()); ++r) {
        // The Rows flag extends the change to all columns. selectedRows, read further down, counts
        // a row only if each of its cells is selected.
        if (rows[size_t(r)].id == chen || rows[size_t(r)].id == roe)
            selection->select(browser->model()->index(r, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            selection->select(browser->model()->index(r, 0),
                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    // The selection is a set of entry ids. That is why it can outlast the rows: after the switch
    // to RAYS the table has one selected row while the footer still counts two.
    EXPECT_EQ(browser->state().selection, (QSet<QUuid>{chen, roe}));
    browser->showTeam(f.rays.id);
    EXPECT_EQ(browser->footerLabel()->text(), QStringLiteral("4 entries · 2 selected"));
    EXPECT_EQ(browser->table()->selectionModel()->selectedRows().size(), 1);
    browser->scratchButton()->click();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scratch Entries"));
    int scratched = 0;
    for (const MeetEntry& e : store.db().entries)
        scratched += (e.id == chen || e.id == roe) && e.isScratched.value_or(false);
    EXPECT_EQ(scratched, 2);

    // A new meet clears the selection: nothing of the old meet is acted on.
    browser->setMeetID(f.past.id);
    EXPECT_TRUE(browser->state().selection.isEmpty());
    EXPECT_EQ(browser->footerLabel()->text(), QStringLiteral("0 entries"));
    browser->scratchButton()->click();
    EXPECT_EQ(store.undoStack().size(), 1);
}

TEST_F(BrowserWidget, DeleteAsksOnceAndTheDeletedEntriesLeaveTheSelection)
{
    auto browser = makeBrowser(std::nullopt, false);
    const QSet<QUuid> two{f.db.entries[0].id, f.db.entries[1].id};
    browser->setSelection(two);
    browser->deleteButton()->click();
    EXPECT_EQ(asked, (QList<qint64>{2}));
    EXPECT_EQ(store.db().entries.size(), f.db.entries.size()) << "Cancel changes nothing";

    auto confirming = makeBrowser(std::nullopt, true);
    confirming->setSelection(two);
    confirming->table()->setFocus();
    // Called directly rather than by the button, with the browser's own selection, which has to be
    // empty afterwards. Of 12 rows, 10 are left.
    confirming->deleteEntries(confirming->state().selection);
    EXPECT_EQ(store.db().entries.size(), f.db.entries.size() - 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    EXPECT_TRUE(confirming->state().selection.isEmpty());
    EXPECT_EQ(confirming->footerLabel()->text(), QStringLiteral("10 entries"));
}

TEST_F(BrowserWidget, TheColumnLayoutIsKeptAndAnUnreadableOneGivesTheDefault)
{
    {
        // The inner blocks matter: the first browser is gone before the second is built, so the
        // layout the second one shows has to come from the settings.
        auto browser = makeBrowser(std::nullopt);
        QHeaderView* header = browser->table()->horizontalHeader();
        EXPECT_EQ(header->sectionSize(1), 220);
        EXPECT_FALSE(header->sectionsClickable()) << "no sorting";
        // moveSection takes positions on the screen, while hiding and resizing go by the column's
        // own number. Column 3 keeps its number after the move, and logicalIndex(0) later returns
        // 3.
        header->moveSection(3, 0); // Seed first
        header->setSectionHidden(5, true);
        header->resizeSection(1, 300);
        header->resizeSection(2, 10); // below the Team column's 32
        EXPECT_EQ(header->sectionSize(2), 32);
    }
    {
        auto browser = makeBrowser(std::nullopt);
        QHeaderView* header = browser->table()->horizontalHeader();
        EXPECT_EQ(header->logicalIndex(0), 3);
        EXPECT_TRUE(header->isSectionHidden(5));
        EXPECT_EQ(header->sectionSize(1), 300);
        EXPECT_EQ(header->sectionSize(2), 32);
    }
    // The length is given because the data starts with a zero byte, where a constructor without
    // one would stop.
    defaults->setValue(QStringLiteral("entries.browse.columns"), QByteArray("\x00\x01garbage", 10));
    auto browser = makeBrowser(std::nullopt);
    QHeaderView* header = browser->table()->horizontalHeader();
    EXPECT_EQ(header->logicalIndex(0), 0);
    EXPECT_FALSE(header->isSectionHidden(5));
    EXPECT_EQ(header->sectionSize(0), 170);
}

TEST(SeedSlotField, GreenWithTheBareHelpWhenSetOrangeAndNotSetYetOtherwise)
{
    struct Case {
        qint64 value;
        bool isSet;
        const char* help;
    };
    // Zero and negative values alike mean not set.
    const Case cases[] = {{0, false, "Heat — not set yet"}, {-1, false, "Heat — not set yet"}, {3, true, "Heat"}};
    SeedSlotField heat(QStringLiteral("H"), QStringLiteral("Heat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(seedSlotStatus(QStringLiteral("Heat"), c.value).isSet, c.isSet);
        heat.setValue(c.value);
        EXPECT_EQ(heat.toolTip(), QString::fromUtf8(c.help));
        EXPECT_EQ(heat.statusColor(), (c.isSet ? brandSuccess() : brandCoral()).resolved(&heat));
    }
    heat.setValue(0);
    EXPECT_EQ(heat.field()->text(), QStringLiteral("0"));
    EXPECT_EQ(seedSlotStatus(QStringLiteral("Lane"), 2).help, QStringLiteral("Lane"));

    // Typing a heat turns the cell green at once and reports the value.
    QList<qint64> edited;
    QObject::connect(&heat, &SeedSlotField::valueEdited, &heat, [&edited](qint64 v) { edited << v; });
    heat.field()->setText(QStringLiteral("4"));
    // setText does not send editingFinished, so the test does. One report must follow, and the
    // help text changes without a call to setValue from the test.
    Q_EMIT heat.field()->editingFinished();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.first(), 4);
    EXPECT_EQ(heat.toolTip(), QStringLiteral("Heat"));

    QWidget zoomed;
    ZoomEnvironment::setZoom(&zoomed, 1.5);
    // Owned by zoomed, which deletes it. The zoom is set on the parent, and the field has to pick
    // it up from there once the change is announced.
    auto* lane = new SeedSlotField(QStringLiteral("L"), QStringLiteral("Lane"), &zoomed);
    ZoomEnvironment::notifyChanged(&zoomed);
    EXPECT_EQ(lane->field()->width(), 51);
    EXPECT_EQ(lane->field()->minimumWidth(), 51);
}

} // namespace
} // namespace qvl
