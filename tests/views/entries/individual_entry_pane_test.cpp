// The individual entry pane on screen (offscreen): the keyboard grid over
// the rows, clicks that move the cursor before they write, rows kept while
// the database changes, and the athlete sheet and athlete list of entries
// by name.

#include "common/gui_test_support.h"
#include "entries_fixture.h"
#include "ui/widget_test_support.h"

#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "store/edits/store_edits.h"
#include "ui/search_field.h"
#include "ui/time_field.h"
#include "views/entries/athlete_entry_sheet.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_by_name.h"
#include "views/entries/individual_entry_pane.h"
#include "views/entries/seed_slot_field.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace {

class IndividualEntryPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
        view = std::make_unique<EntriesByEvent>(store, f.meet.id, f.abc.id, nullptr, defaults.get());
        view->resize(1280, 640);
        ASSERT_TRUE(test::showAndActivate(view.get()));
        test::settle(100);
        pane = qobject_cast<IndividualEntryPane*>(view->pane());
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    }

    std::optional<FlowFocus> at() const { return pane->flowContext()->at(); }
    QUuid athlete(int i) const { return f.athletes[i].id; }
    void fromEventList()
    {
        view->focusEventList();
        QApplication::processEvents();
        ASSERT_TRUE(view->eventList()->hasFocus());
        test::press(Qt::Key_Tab);
        test::processFor(50);
    }
    const MeetEntry* storedEntry(const QUuid& athleteID) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.athleteID == athleteID && e.eventID == f.girls100Free.id)
                return &e;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::EntriesFixture f = test::makeEntriesFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    std::unique_ptr<EntriesByEvent> view;
    IndividualEntryPane* pane = nullptr;
};

TEST_F(IndividualEntryPaneTest, KeysGoAcrossARowRoundAgainDownTheSameColumnAndBackToTheEvents)
{
    // Doe, Nakamura, Okafor, Roe: all but Nakamura entered.
    fromEventList();
    ASSERT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::tick}));
    for (int i = 0; i < 7; ++i)
        test::press(Qt::Key_Tab);
    test::processFor(50);
    ASSERT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::lane}));
    EXPECT_TRUE(pane->rowView(athlete(1))->laneField()->isAncestorOf(QApplication::focusWidget()));
    // Tab on the lane cell goes round to the tick box.
    test::press(Qt::Key_Tab);
    EXPECT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::tick}));
    EXPECT_TRUE(pane->rowView(athlete(1))->isHighlighted());

    // Down keeps the column; a row without an entry has only its tick box.
    test::press(Qt::Key_Tab);
    test::press(Qt::Key_Tab);
    test::press(Qt::Key_Tab);
    ASSERT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::bonus}));
    test::press(Qt::Key_Down);
    EXPECT_EQ(at(), (FlowFocus{athlete(2), IndividualEntryColumn::tick}));
    test::press(Qt::Key_Down);
    EXPECT_EQ(at(), (FlowFocus{athlete(3), IndividualEntryColumn::bonus}));
    // Tab on a row without an entry stays on its tick box.
    test::press(Qt::Key_Up);
    test::press(Qt::Key_Tab);
    EXPECT_EQ(at(), (FlowFocus{athlete(2), IndividualEntryColumn::tick}));

    test::press(Qt::Key_Escape);
    EXPECT_EQ(at(), std::nullopt);
    EXPECT_TRUE(view->eventList()->hasFocus());
}

TEST_F(IndividualEntryPaneTest, EnteringAgainResumesOnTheCustomTimeThenTheTickThenTheFirstRow)
{
    fromEventList();
    test::press(Qt::Key_Down);
    test::press(Qt::Key_Down);
    test::press(Qt::Key_Down);
    ASSERT_EQ(at(), (FlowFocus{athlete(0), IndividualEntryColumn::tick}));
    for (int i = 0; i < 5; ++i)
        test::press(Qt::Key_Tab);
    test::processFor(50);
    ASSERT_EQ(at(), (FlowFocus{athlete(0), IndividualEntryColumn::customTime}));
    test::press(Qt::Key_Escape);

    fromEventList();
    EXPECT_EQ(at(), (FlowFocus{athlete(0), IndividualEntryColumn::customTime}));
    test::press(Qt::Key_Escape);

    // Roe's entry is removed meanwhile: her tick box.
    EXPECT_TRUE(edits::deleteEntries(store, {storedEntry(athlete(0))->id}));
    test::processFor(20);
    fromEventList();
    EXPECT_EQ(at(), (FlowFocus{athlete(0), IndividualEntryColumn::tick}));
    test::press(Qt::Key_Escape);

    // Roe is no longer listed: the first row.
    pane->searchField()->setText(QStringLiteral("doe"));
    test::processFor(20);
    fromEventList();
    EXPECT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::tick}));
}

TEST_F(IndividualEntryPaneTest, SpaceTicksAndUntickesAndAClickMovesTheCursorBeforeItWrites)
{
    fromEventList();
    // Doe's tick: Space takes her out, Undo brings the entry back whole.
    const MeetEntry before = *storedEntry(athlete(1));
    test::press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    test::processFor(20);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(storedEntry(athlete(1)), nullptr);
    EXPECT_FALSE(pane->rowView(athlete(1))->tick()->isChecked());
    store.undo();
    test::processFor(20);
    ASSERT_NE(storedEntry(athlete(1)), nullptr);
    EXPECT_EQ(*storedEntry(athlete(1)), before);
    EXPECT_TRUE(pane->rowView(athlete(1))->tick()->isChecked());

    // A click on Roe's "Bonus" box moves the cursor there first.
    ASSERT_EQ(at()->row, athlete(1));
    pane->rowView(athlete(0))->flagBox(IndividualEntryColumn::bonus)->click();
    test::processFor(20);
    EXPECT_EQ(at(), (FlowFocus{athlete(0), IndividualEntryColumn::bonus}));
    EXPECT_TRUE(pane->rowView(athlete(0))->isHighlighted());
    EXPECT_FALSE(pane->rowView(athlete(1))->isHighlighted());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus"));
    EXPECT_TRUE(storedEntry(athlete(0))->isBonus);
}

TEST_F(IndividualEntryPaneTest, RowsAreKeptPerAthleteAndARefusedTickGoesBack)
{
    IndividualEntryRowView* roe = pane->rowView(athlete(0));
    ASSERT_NE(roe, nullptr);
    // A time being typed in Roe's row survives an entry made elsewhere.
    QLineEdit* edit = roe->timeField()->field()->lineEdit();
    edit->setFocus();
    QApplication::processEvents();
    test::typeText(QStringLiteral("1:02"));
    MeetEntry made = test::makeEntry(f.meet, f.girls100Free, athlete(2), f.abc.id);
    EXPECT_TRUE(edits::saveEntry(store, made));
    test::processFor(30);
    EXPECT_EQ(pane->rowView(athlete(0)), roe);
    EXPECT_EQ(edit->text(), QStringLiteral("1:02"));
    EXPECT_TRUE(pane->rowView(athlete(2))->tick()->isChecked());
    const std::vector<IndividualEntryRowView*> order = pane->rowViewsInOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[3], roe);

    // A click in another row stores the typed time first, as a step of its
    // own.
    const qsizetype steps = store.undoStack().size();
    pane->rowView(athlete(3))->flagBox(IndividualEntryColumn::exhibition)->click();
    test::processFor(30);
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    EXPECT_EQ(storedEntry(athlete(0))->customTime, std::optional<double>(62.0));
    EXPECT_EQ(pane->rowView(athlete(0))->seedLabel()->text(), QStringLiteral("1:02.00Y"));

    // Enforced cuts: Nakamura (no time) cannot be ticked in again.
    EXPECT_TRUE(edits::deleteEntries(store, {made.id}));
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].eligibility.enforceQualifyingTimes = true; }));
    test::processFor(30);
    QCheckBox* tick = pane->rowView(athlete(2))->tick();
    tick->click();
    test::processFor(30);
    EXPECT_FALSE(tick->isChecked());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Doesn't meet the qualifying time"));
}

// The first click into another row's time field goes into that field, with
// a time typed in the first one or none: what is typed next lands there.
TEST_F(IndividualEntryPaneTest, AClickIntoAnotherRowsTimeFieldGoesIntoThatField)
{
    for (const bool typedFirst : {false, true}) {
        SCOPED_TRACE(typedFirst ? "typed in the first field" : "first field left as it was");
        QLineEdit* first = pane->rowView(athlete(0))->timeField()->field()->lineEdit();
        QLineEdit* second = pane->rowView(athlete(1))->timeField()->field()->lineEdit();
        ASSERT_TRUE(first->isVisible());
        ASSERT_TRUE(second->isVisible());
        QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
        test::processFor(30);
        ASSERT_TRUE(first->hasFocus());
        if (typedFirst)
            test::typeText(QStringLiteral("1:05"));
        QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, second->rect().center());
        test::processFor(30);
        EXPECT_TRUE(second->hasFocus());
        EXPECT_EQ(at(), (FlowFocus{athlete(1), IndividualEntryColumn::customTime}));
        second->selectAll();
        test::typeText(QStringLiteral("59.00"));
        test::press(Qt::Key_Return);
        test::processFor(30);
        EXPECT_EQ(storedEntry(athlete(1))->customTime, std::optional<double>(59.0));
        if (typedFirst)
            EXPECT_EQ(storedEntry(athlete(0))->customTime, std::optional<double>(65.0));
        // Back to no custom time for the next round.
        EXPECT_TRUE(store.mutate(QStringLiteral("Reset"), [&](TeamDatabase& db) {
            for (MeetEntry& e : db.entries)
                e.customTime.reset();
        }));
        view->focusEventList();
        test::processFor(30);
    }
}

// The seed field takes a course letter where the entries grid does: the
// seed and its course are one edit; a letter that is no course, or one
// after an unfinished time, is still a typo.
TEST_F(IndividualEntryPaneTest, TheSeedFieldTakesACourseLetter)
{
    const struct {
        const char* typed;
        std::optional<double> stored;
        std::optional<Course> course;
        const char* shown;
    } cases[] = {
        {"35.11L", 35.11, Course::lcm, "35.11L"},
        {"1:02.30S", 62.3, Course::scm, "1:02.30S"},
        {"1:02.3x", std::nullopt, std::nullopt, nullptr},
        {"1:1L", std::nullopt, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NE(storedEntry(athlete(1)), nullptr);
        const std::optional<double> before = storedEntry(athlete(1))->customTime;
        const std::optional<Course> courseBefore = storedEntry(athlete(1))->customCourse;
        const qsizetype steps = store.undoStack().size();
        QLineEdit* seed = pane->rowView(athlete(1))->timeField()->field()->lineEdit();
        QTest::mouseClick(seed, Qt::LeftButton, Qt::NoModifier, seed->rect().center());
        test::processFor(30);
        ASSERT_TRUE(seed->hasFocus());
        seed->selectAll();
        test::typeText(QString::fromUtf8(c.typed));
        test::press(Qt::Key_Return);
        test::processFor(30);
        if (c.stored) {
            EXPECT_EQ(storedEntry(athlete(1))->customTime, c.stored);
            EXPECT_EQ(storedEntry(athlete(1))->customCourse, c.course);
            EXPECT_EQ(store.undoStack().size(), steps + 1) << "the seed and its course are one step";
            EXPECT_EQ(pane->rowView(athlete(1))->seedLabel()->text(), QString::fromUtf8(c.shown));
        } else {
            EXPECT_EQ(storedEntry(athlete(1))->customTime, before);
            EXPECT_EQ(storedEntry(athlete(1))->customCourse, courseBefore);
            EXPECT_EQ(store.undoStack().size(), steps);
        }
        view->focusEventList();
        test::processFor(30);
    }
}

TEST_F(IndividualEntryPaneTest, HeaderSwitchesMenuAndFooterButtons)
{
    EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("Women Open 100 Freestyle"));
    EXPECT_EQ(pane->teamBadge()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(pane->cutsLabel()->text(), QStringLiteral("cuts: Y 58.00"));
    EXPECT_FALSE(pane->checkCutsButton()->isVisibleTo(pane));

    // The switch shows the filter's inactive state and writes all or active.
    AthleteFilter filter = view->filter();
    filter.status = AthleteStatusFilter::inactive;
    view->setFilter(filter);
    pane->refresh();
    EXPECT_TRUE(pane->inactiveSwitch()->isChecked());
    pane->inactiveSwitch()->click();
    EXPECT_EQ(view->filter().status, AthleteStatusFilter::active);
    pane->inactiveSwitch()->click();
    EXPECT_EQ(view->filter().status, AthleteStatusFilter::all);

    // Okafor's entry, scratched, made an exhibition: the menu of the row.
    EXPECT_TRUE(edits::updateEntries(store, {storedEntry(athlete(3))->id}, QStringLiteral("Mark Exhibition"),
                        [](MeetEntry& e) { e.isExhibition = true; }));
    test::processFor(20);
    std::unique_ptr<QMenu> menu(pane->makeRowMenu(athlete(3), nullptr));
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Unscratch"), QStringLiteral("Clear Exhibition"),
                                   QStringLiteral("Mark Bonus"), QStringLiteral("Mark Alternate"),
                                   QStringLiteral("Remove Entry")}));
    menu->actions().first()->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unscratch Entry"));
    EXPECT_FALSE(storedEntry(athlete(3))->isScratched.has_value());

    // Remove all: the three listed entries, in one edit.
    pane->removeAllButton()->click();
    test::processFor(20);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    EXPECT_EQ(storedEntry(athlete(0)), nullptr);
    EXPECT_NE(storedEntry(f.athletes[7].id), nullptr); // another team's entry stays
}

// ----- entries by name -----

// Tab goes from the search field down to the list, not past it to the
// sheet on the right.
TEST_F(IndividualEntryPaneTest, EntriesByNameTabGoesFromTheSearchFieldToTheAthleteList)
{
    EntriesByName byName(store, f.meet.id, f.abc.id);
    byName.resize(1100, 600);
    ASSERT_TRUE(test::showAndActivate(&byName));
    byName.selectAthlete(athlete(2));
    test::processFor(30);
    ASSERT_NE(byName.sheet(), nullptr);
    QLineEdit* search = byName.searchField()->lineEdit();
    search->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(search->hasFocus());
    test::press(Qt::Key_Tab);
    test::processFor(30);
    EXPECT_TRUE(byName.athleteList()->hasFocus());
}

TEST_F(IndividualEntryPaneTest, EntriesByNameShowsTheSheetOfTheSelectedAthleteAndNeverWritesOnARefresh)
{
    EntriesByName byName(store, f.meet.id, f.abc.id);
    byName.resize(1100, 600);
    ASSERT_TRUE(test::showAndActivate(&byName));
    EXPECT_EQ(byName.sheet(), nullptr);
    EXPECT_EQ(byName.teamPill()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(byName.badgeText(athlete(0)), QStringLiteral("1+1"));

    byName.selectAthlete(athlete(2)); // Nakamura
    AthleteEntrySheet* sheet = byName.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameLabel()->text(), QStringLiteral("Nakamura, Hana"));
    EXPECT_EQ(sheet->relayTexts(), QStringList{QStringLiteral("#5 200 Freestyle Relay 'A' \u2014 leg 3")});
    // An event for the boys: not eligible, its box disabled.
    AthleteEntrySheetRowView* boys = sheet->rowView(f.boys100Free.id);
    ASSERT_NE(boys, nullptr);
    EXPECT_FALSE(boys->tick()->isEnabled());
    EXPECT_TRUE(boys->notEligibleLabel()->isVisibleTo(sheet));

    const qsizetype entries = store.db().entries.size();
    const qsizetype steps = store.undoStack().size();
    sheet->refresh();
    byName.refresh();
    test::processFor(30);
    EXPECT_EQ(store.db().entries.size(), entries);
    EXPECT_EQ(store.undoStack().size(), steps);

    // Ticking in the 100 free updates the badge.
    sheet->rowView(f.girls100Free.id)->tick()->click();
    test::processFor(30);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    EXPECT_EQ(byName.badgeText(athlete(2)), QStringLiteral("2+1"));

    // Choosing a row of the list shows that athlete's sheet.
    QListWidget* list = byName.athleteList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(kByNameAthleteIDRole).toUuid() == athlete(0))
            list->setCurrentRow(i);
    }
    test::processFor(30);
    ASSERT_NE(byName.sheet(), nullptr);
    EXPECT_EQ(byName.sheet()->nameLabel()->text(), QStringLiteral("Roe, Ann"));
    byName.selectAthlete(athlete(2));

    // The athlete deleted: "Pick an athlete".
    EXPECT_TRUE(edits::deleteAthletes(store, QStringLiteral("Delete Athlete"), {athlete(2)}));
    test::processFor(30);
    EXPECT_EQ(byName.sheet(), nullptr);
    ASSERT_NE(byName.rightPane(), nullptr);
    EXPECT_FALSE(byName.rightPane()->findChildren<QLabel*>().isEmpty());
    bool pick = false;
    for (QLabel* label : byName.rightPane()->findChildren<QLabel*>())
        pick = pick || label->text() == QStringLiteral("Pick an athlete");
    EXPECT_TRUE(pick);
}

} // namespace
} // namespace qvl
