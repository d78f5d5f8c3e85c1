// The Athletes page as the user works it, offscreen: clicks and right clicks
// on rows, the Filters popover with Return and Escape, the columns, the
// inspector and the merge commands it offers the window; and pictures of
// the page in both appearances.

#include "athletes_fixture.h"
#include "common/gui_test_support.h"

#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/roster_merge_actions.h"
#include "ui/select_all_fields.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "views/roster/athletes_filters_popover.h"
#include "views/roster/athletes_table.h"
#include "views/roster/athletes_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace {

using test::aged;

// The texts keep the order of the box, which matters because a test also chooses an entry by its
// index.
QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The text must match exactly, including the "…" of some commands, and the entries of submenus are
// not searched. The result is null when nothing matches, and several callers use it without a
// check, so renaming a command can crash a test instead of failing it.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The view builds a model of its own on the same store, navigation state and defaults. The tests
// here must therefore go through view->model(); the model member inherited from the fixture is a
// different object with its own selection.
class AthletesViewTest : public test::AthletesFixture {
protected:
    // The base runs first because it creates the user defaults that the scale and the data window
    // store take. The Fusion style is set so that the look does not depend on the desktop the
    // tests run on.
    void SetUp() override
    {
        AthletesFixture::SetUp();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        scale = std::make_unique<UIScale>(*defaults, nullptr);
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
    }
    // The palette belongs to the whole application, so the dark one from the pictures would
    // otherwise reach later tests. The view goes first, while everything it was built on still
    // exists.
    void TearDown() override
    {
        view.reset();
        QApplication::setPalette(lightPalette());
    }

    // May be called again within one test: the new view is built while the old one still exists,
    // and then takes its place.
    void open(double zoom = 1.0, QSize size = QSize(1280, 720))
    {
        PageEnvironment environment{store, navigation, *scale, *dataWindow};
        view = std::make_unique<AthletesView>(environment, *defaults);
        // The scripted answer given to the fixture's model does not reach the view's own one, so
        // it is set again here. The fixed clock is not, so the view's model does not run on
        // kClock.
        view->model().setConfirm([this](const QString& message, const QString& informative) {
            questions.append({message, informative});
            return answer;
        });
        // The zoom is in place before the page is sized and shown, so that its first layout
        // already uses it.
        ZoomEnvironment::setZoom(view.get(), zoom);
        ZoomEnvironment::notifyChanged(view.get());
        view->resize(size);
        view->show();
        // The tests read row positions and headers right after this call, so the layout has to be
        // done by then.
        test::settle(100);
    }

    // The centre of the row showing the athlete, in viewport coordinates.
    QPoint rowPoint(const QUuid& id) const
    {
        // The row is looked up by ID because sorting and filters decide where it stands. The point
        // is the centre of the first column's cell, not of the full width. An athlete without a
        // row records a failure but does not stop the test, which goes on with the point (0, 0).
        const auto& rows = view->tableModel()->rows();
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.at(r).id == id)
                return view->table()->visualRect(view->tableModel()->index(r, 0)).center();
        }
        ADD_FAILURE() << "no row";
        return {};
    }

    // Walks the header from left to right as the user sees it, turning each visual place into the
    // model's column, so the result reflects both order and hiding.
    QStringList shownHeaders() const
    {
        QStringList headers;
        QHeaderView* header = view->table()->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                headers.append(view->tableModel()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return headers;
    }

    // Members are destroyed in reverse order, so the view, declared last, goes before the scale
    // and the data window store it was given.
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<DataWindowStore> dataWindow;
    std::unique_ptr<AthletesView> view;
};

TEST_F(AthletesViewTest, RightClickLeavesTheSelectionAndTheMenuActsOnItsRows)
{
    Athlete a = aged("Able", "A", 10);
    Athlete b = aged("Baker", "B", 10);
    Athlete c = aged("Cole", "C", 10);
    TeamDatabase db;
    db.athletes = {a, b, c};
    load(db);
    open();
    view->model().setSelection({a.id, b.id});

    // The click is only checked for leaving the selection alone. The menu is never popped up: its
    // target and its contents are asked for directly, which keeps the test from waiting on an open
    // menu.
    QTest::mousePress(view->table()->viewport(), Qt::RightButton, {}, rowPoint(c.id));
    QTest::mouseRelease(view->table()->viewport(), Qt::RightButton, {}, rowPoint(c.id));
    EXPECT_EQ(view->model().selection(), (QSet<QUuid>{a.id, b.id}));
    // A row outside the selection is a target by itself, while a row inside it stands for the
    // whole selection: C gives C, but A gives A and B.
    EXPECT_EQ(view->targetAt(rowPoint(c.id)), QSet<QUuid>{c.id});
    EXPECT_EQ(view->targetAt(rowPoint(a.id)), (QSet<QUuid>{a.id, b.id}));
    // Two pixels above the lower edge, far below the three rows, so the point hits none.
    const QPoint below(10, view->table()->viewport()->height() - 2);
    EXPECT_TRUE(view->targetAt(below).isEmpty());

    // The menu is made without a parent, so the unique_ptr is its owner. With a single target Edit
    // is enabled, while merging needs more than one athlete.
    std::unique_ptr<QMenu> menu(view->makeContextMenu(view->targetAt(rowPoint(c.id)), nullptr));
    QAction* edit = actionNamed(menu.get(), QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(actionNamed(menu.get(), QStringLiteral("Merge Athletes…"))->isEnabled());
    // A and B are still selected at this point, so a command working on the selection instead of
    // the target would change the wrong athletes.
    actionNamed(menu.get(), QStringLiteral("Mark Inactive"))->trigger();
    EXPECT_TRUE(find(c.id)->isInactive);
    EXPECT_FALSE(find(a.id)->isInactive);
    EXPECT_FALSE(find(b.id)->isInactive);

    // Without a target the menu can still be built, and its commands that need an athlete are
    // disabled.
    std::unique_ptr<QMenu> empty(view->makeContextMenu(view->targetAt(below), nullptr));
    EXPECT_FALSE(actionNamed(empty.get(), QStringLiteral("Delete…"))->isEnabled());
    EXPECT_FALSE(actionNamed(empty.get(), QStringLiteral("Duplicate"))->isEnabled());
}

TEST_F(AthletesViewTest, PlainClickReplacesCtrlClickKeepsHiddenAthletes)
{
    Athlete a = aged("Able", "A", 10);
    Athlete b = aged("Baker", "B", 10);
    Athlete hidden = aged("Hidden", "H", 10, true);
    TeamDatabase db;
    db.athletes = {a, b, hidden};
    load(db);
    open();
    // The inactive athlete has no row under the starting filter, yet can be part of the selection.
    view->model().setSelection({hidden.id, a.id});

    // A Ctrl click changes the clicked athlete alone: B joins, then A leaves. The hidden one stays
    // both times, so the selection cannot simply be rebuilt from the rows on screen.
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(b.id));
    EXPECT_EQ(view->model().selection(), (QSet<QUuid>{hidden.id, a.id, b.id}));
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(a.id));
    EXPECT_EQ(view->model().selection(), (QSet<QUuid>{hidden.id, b.id}));
    // A plain click starts afresh and drops the hidden athlete as well.
    QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, rowPoint(a.id));
    EXPECT_EQ(view->model().selection(), QSet<QUuid>{a.id});
}

TEST_F(AthletesViewTest, FiltersPopoverOffersTheDatabaseWordsAndAppliesOnReturn)
{
    TeamDatabase db;
    // The gender words in the picker come from this preference of the database.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.teams = {test::team("SHK", "Sharks")};
    db.athletes = {aged("Young", "Y", 6), aged("Old", "O", 12)};
    load(db);
    open();
    view->openFilters();
    test::settle(50);
    AthleteFiltersPopover* popover = view->filtersPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(itemTexts(popover->genderPicker()), (QStringList{"Both", "Girls", "Boys"}));
    EXPECT_EQ(itemTexts(popover->teamPicker()), (QStringList{"All teams", "SHK"}));
    // The database has no favourite filters, so the popover has no button for them.
    EXPECT_FALSE(popover->favoritesButton());
    // A popover is a window of its own, so its geometry is in screen coordinates and the button's
    // corner has to be mapped to the screen before the two can be compared.
    EXPECT_GE(popover->geometry().top(), view->filtersButton()->mapToGlobal(QPoint(0, 0)).y());

    // Escape drops the draft.
    popover->genderPicker()->setCurrentIndex(1);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to stand for a real choice.
    Q_EMIT popover->genderPicker()->activated(1);
    QTest::keyClick(popover, Qt::Key_Escape);
    test::settle(50);
    EXPECT_FALSE(view->filtersPopover());
    EXPECT_FALSE(view->model().filter().gender);
    // Cancelling must leave no trace in the stored defaults either, not just in the running
    // filter.
    EXPECT_FALSE(defaults->contains(AthletesBrowserModel::savedKey()));

    // Return in an age field takes the typed age and applies.
    view->openFilters();
    test::settle(50);
    popover = view->filtersPopover();
    ASSERT_TRUE(popover);
    popover->lowAgeField()->setFocus();
    // With the old text selected, the typed digits replace it instead of being added to it.
    popover->lowAgeField()->selectAll();
    QTest::keyClicks(popover->lowAgeField(), QStringLiteral("10"));
    QTest::keyClick(popover->lowAgeField(), Qt::Key_Return);
    test::settle(50);
    EXPECT_FALSE(view->filtersPopover());
    EXPECT_EQ(view->model().filter().lowAge, 10);
    // Applying changes the running filter and stores the age as well. Of the two athletes, aged 6
    // and 12, only the older passes a low age of 10.
    EXPECT_EQ(defaults->integerValue(AthletesBrowserModel::lowAgeKey()), 10);
    EXPECT_EQ(view->tableModel()->rows().size(), 1);
    // Open above: the age group's words, the "&" kept from becoming a
    // mnemonic.
    EXPECT_EQ(view->filtersButton()->text(), QStringLiteral("Filters: 10 && Over"));
}

TEST_F(AthletesViewTest, FavoritesMenuListsTheDatabasesFavourites)
{
    FavoriteFilter favourite;
    favourite.name = QStringLiteral("Seniors & Masters");
    favourite.group = QStringLiteral("SR");
    TeamDatabase db;
    db.favoriteFilters = {favourite};
    load(db);
    open();
    view->openFilters();
    test::settle(50);
    QToolButton* favourites = view->filtersPopover()->favoritesButton();
    ASSERT_TRUE(favourites);
    // The ampersand in the favourite's name is doubled in the menu, since a single one would mark
    // a shortcut letter and not be shown.
    ASSERT_EQ(favourites->menu()->actions().size(), 1);
    EXPECT_EQ(favourites->menu()->actions().first()->text(), QStringLiteral("Seniors && Masters"));
    // Choosing a favourite fills the draft of the popover; the page takes the filter over once
    // Apply is clicked.
    favourites->menu()->actions().first()->trigger();
    EXPECT_EQ(view->filtersPopover()->draft().filter.group, "SR");
    view->filtersPopover()->applyButton()->click();
    test::settle(50);
    EXPECT_EQ(view->model().filter().group, "SR");
}

TEST_F(AthletesViewTest, EmptyDatabaseShowsTheEmptyInspectorAndDisabledButtons)
{
    open();
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("0 shown \u00B7 0 active \u00B7 0 inactive"));
    // The cast gives null if the inspector holds another kind of widget, and the assertion then
    // stops the test before the labels are searched.
    auto* state = qobject_cast<EmptyState*>(view->inspectorContent());
    ASSERT_TRUE(state);
    const QList<QLabel*> labels = state->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel* l) { return l->text() == QStringLiteral("Select an athlete"); }));
    // With nothing selected the button reads Mark Active but is disabled; for two selected active
    // athletes it reads Mark Inactive, as the merge test below shows.
    EXPECT_EQ(view->statusButton()->text(), QStringLiteral("Mark Active"));
    EXPECT_FALSE(view->statusButton()->isEnabled());
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    EXPECT_EQ(shownHeaders(), (QStringList{"Athlete", "G", "Age", "Birth", "Team", "Group", "Yr", "Reg ID", "Swims",
                                           "Status"}));

    view->inspectorToggle()->click();
    test::settle(50);
    EXPECT_FALSE(view->inspectorContent());
    // The fallback passed here is true, so a false result can only come from a stored value.
    EXPECT_FALSE(defaults->boolValue(AthletesBrowserModel::inspectorKey(), true));
}

TEST_F(AthletesViewTest, ColumnsMenuShowsAndRestoresColumns)
{
    open();
    QMenu menu;
    // The menu is filled once and its actions are kept. Checking or unchecking one changes the
    // table at once, without the menu being opened.
    view->fillColumnsMenu(&menu);
    QAction* team = actionNamed(&menu, QStringLiteral("Team"));
    QAction* city = actionNamed(&menu, QStringLiteral("City"));
    ASSERT_TRUE(team && city);
    EXPECT_TRUE(team->isChecked());
    team->setChecked(false);
    city->setChecked(true);
    EXPECT_FALSE(shownHeaders().contains(QStringLiteral("Team")));
    EXPECT_TRUE(shownHeaders().contains(QStringLiteral("City")));
    actionNamed(&menu, QStringLiteral("Show Default Columns"))->trigger();
    EXPECT_EQ(shownHeaders(), (QStringList{"Athlete", "G", "Age", "Birth", "Team", "Group", "Yr", "Reg ID", "Swims",
                                           "Status"}));
    const QList<QAction*> items = menu.actions();
    // Separators divide the menu into groups, so adding or removing a group changes this count.
    EXPECT_EQ(std::count_if(items.cbegin(), items.cend(), [](QAction* a) { return a->isSeparator(); }), 5);

    // One button of the page says "Columns" (the column spacing); the field
    // picker has a name of its own.
    const QList<QToolButton*> buttons = view->findChildren<QToolButton*>();
    EXPECT_EQ(std::count_if(buttons.cbegin(), buttons.cend(),
                            [](QToolButton* b) { return b->text() == QStringLiteral("Columns"); }),
              1);
    auto* fields = view->findChild<QToolButton*>(QStringLiteral("athletesColumns"));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->text(), QStringLiteral("Fields"));
}

TEST_F(AthletesViewTest, MergeCommandsFollowTheSelection)
{
    Athlete a = aged("Able", "A", 10);
    Athlete b = aged("Baker", "B", 10);
    TeamDatabase db;
    db.athletes = {a, b};
    load(db);
    open();
    // The commands come back as a copy for the selection of the moment, so they have to be read
    // again after it changes. Finding duplicates needs no selection, merging athletes needs two
    // here, and this page offers no merging of teams.
    std::optional<RosterMergeActions> actions = RosterMergeActionsKey::value(view.get());
    ASSERT_TRUE(actions);
    EXPECT_FALSE(actions->mergeAthletes);
    EXPECT_TRUE(actions->findDuplicates);
    EXPECT_FALSE(actions->mergeTeams);
    view->model().setSelection({a.id, b.id});
    actions = RosterMergeActionsKey::value(view.get());
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->mergeAthletes);
    EXPECT_EQ(view->statusButton()->text(), QStringLiteral("Mark Inactive"));
    EXPECT_TRUE(view->inspectorContent()->findChild<QLabel*>(QStringLiteral("athletesSelectedCount")));
}

// ----- pictures ---------------------------------------------------------------------------

TEST_F(AthletesViewTest, Pictures)
{
    const Team shk = test::team("SHK", "Sharks Swim Club");
    const Team ray = test::team("RAY", "Riverside Rays");
    TeamDatabase db;
    db.teams = {shk, ray};
    db.preferences.customFieldNames = {QStringLiteral("Cap size")};
    const char* lasts[] = {"Abbott", "Baker", "Chen", "Diaz", "Evans", "Fischer", "Garcia", "Hughes", "Ito", "Jensen",
                           "Kowalski", "Lee", "Moreau", "Nakamura", "O'Brien", "Patel", "Quinn", "Rossi", "Singh",
                           "de Vries"};
    const char* firsts[] = {"Ava", "Ben", "Cleo", "Dev"};
    QList<QUuid> picked;
    // All values follow from the index, so the pictures show the same data on each run. Twenty
    // last names and four first names repeat together: athletes 0 and 20 are both Ava Abbott, with
    // different birth dates. Days stop at 27, so that every month has them.
    for (int i = 0; i < 40; ++i) {
        Athlete a = test::athlete(lasts[i % 20], firsts[i % 4], i % 2 ? Gender::male : Gender::female,
                                  test::at(2010 + i % 6, 1 + i % 12, 1 + i % 27), i % 3 ? shk.id : ray.id);
        // The age is set directly, from 9 to 16, and is not worked out from the birth date.
        a.age = 9 + i % 8;
        a.groupCode = i % 2 ? QStringLiteral("Gold") : QStringLiteral("Silver");
        a.subgroupCode = i % 5 == 0 ? QStringLiteral("1") : QString();
        a.schoolYear = QStringLiteral("%1").arg(3 + i % 8);
        a.registrationID = QStringLiteral("1234%1").arg(100 + i);
        a.isInactive = i % 7 == 3;
        a.primary.city = QStringLiteral("Springfield");
        // Written by index, so a new athlete must already hold at least one custom value.
        a.customValues[0] = i % 3 ? QStringLiteral("M") : QStringLiteral("L");
        db.athletes.append(a);
        test::giveActivity(db, a, i % 5, 0);
        // Athletes 3 and 12 are divisible by 3 and swim for the Rays, while 8 is a Shark. The
        // filter below shows the Sharks, so two of the three selected athletes have no row, and
        // the inspector must still show its selected count.
        if (i == 3 || i == 8 || i == 12)
            picked.append(a.id);
    }
    load(db);
    const std::pair<const char*, QPalette> schemes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    for (const auto& [name, palette] : schemes) {
        SCOPED_TRACE(name);
        // Set before the page is opened, so that the widgets are created under the palette they
        // are pictured in.
        QApplication::setPalette(palette);
        // The first pass shows two extra columns, and the model stores such choices. Without this
        // the second picture would start from them and not from the default columns.
        defaults->remove(AthletesBrowserModel::columnsKey());
        open(1.25, QSize(1900, 820));
        AthleteFilter filter;
        filter.teamID = shk.id;
        // Inactive athletes are included, so that both kinds of row appear in the picture.
        filter.status = AthleteStatusFilter::all;
        view->model().applyFilter(filter);
        view->model().setColumnShown(QStringLiteral("city"), true);
        view->model().setColumnShown(QStringLiteral("c0"), true);
        view->model().setSelection({picked.begin(), picked.end()});
        test::settle(150);
        EXPECT_TRUE(view->inspectorContent()->findChild<QLabel*>(QStringLiteral("athletesSelectedCount")));
        test::checkScreenshot(*view, QStringLiteral("athletes/athletes-%1").arg(QString::fromLatin1(name)), &palette);
    }
}

} // namespace
} // namespace qvl
