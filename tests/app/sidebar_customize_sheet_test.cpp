/*
 * Checks how hiding and showing sidebar pages changes the layout kept in the database preferences,
 * first through setSidebarItem on a bare TeamDatabase, then through the sheet's check boxes and
 * buttons on a DatabaseStore. The sheet writes into the store, and the tests read the outcome back
 * from store.db(), the toggles and visibleSidebarSections. Layout edits make the store dirty but
 * add no undo step, and they survive undo and redo of other edits. Pinned pages stay in the
 * sidebar whatever the hidden list says.
 */
#include "app/sidebar_customize_sheet.h"
#include "app/sidebar_visibility.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "common/database_store_test_access.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using S = SidebarItem;

// The placeholder entry keeps a missing layout apart from a layout with an empty hidden list. A
// comparison with an empty QStringList therefore also proves that a layout is stored.
QStringList hiddenOf(const DatabaseStore& store)
{
    const auto& layout = store.db().preferences.sidebarLayout;
    return layout ? layout->hidden : QStringList{QStringLiteral("<no layout>")};
}

TEST(SidebarItemVisibility, EditsTheHiddenListOfTheLayout)
{
    const auto hidden = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out.append(QString::fromLatin1(n));
        return out;
    };
    struct Step {
        S page;
        bool shown;
    };
    // Each case starts from a hidden list, or from no layout for nullopt, runs its steps in order
    // and compares what is left, order included. Hiding teams in {teams, meets} drops the old
    // entry and appends a new one, which gives {meets, teams}.
    const struct {
        const char* what;
        std::optional<QStringList> before;
        std::vector<Step> steps;
        QStringList after;
    } cases[] = {
        {"hiding in a database without a layout", std::nullopt, {{S::teams, false}}, hidden({"teams"})},
        {"showing in a database without a layout", std::nullopt, {{S::teams, true}}, {}},
        {"hiding again moves the entry to the end", hidden({"teams", "meets"}), {{S::teams, false}},
         hidden({"meets", "teams"})},
        {"showing removes every entry of the page", hidden({"teams", "meets", "teams"}), {{S::teams, true}},
         hidden({"meets"})},
        {"names of no page survive", hidden({"oldPage", "About"}), {{S::codes, false}, {S::codes, true}},
         hidden({"oldPage", "About"})},
        {"hide A, hide B, show A, hide A", std::nullopt,
         {{S::journal, false}, {S::workouts, false}, {S::journal, true}, {S::journal, false}},
         hidden({"workouts", "journal"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        if (c.before)
            db.preferences.sidebarLayout = SidebarLayout{*c.before, {QStringLiteral("Meets")}};
        for (const Step& step : c.steps)
            setSidebarItem(db, step.page, step.shown);
        // Showing a page that was never hidden must leave a layout behind too, and the lines below
        // dereference it.
        ASSERT_TRUE(db.preferences.sidebarLayout.has_value());
        EXPECT_EQ(db.preferences.sidebarLayout->hidden, c.after);
        // The collapsed section set up beside the hidden list must come through the steps
        // unchanged. A layout created by the steps themselves starts with none.
        const QStringList collapsed = c.before ? QStringList{QStringLiteral("Meets")} : QStringList{};
        EXPECT_EQ(db.preferences.sidebarLayout->collapsedSections, collapsed);
    }
}

class SidebarCustomizeSheetTest : public ::testing::Test {
protected:
    DatabaseStore store;
    int dismissed = 0;
    // The sheet must stay the last member: its initialiser uses store and its callback counts in
    // dismissed. Members are built in order of declaration and destroyed in reverse, so both
    // outlive the sheet.
    SidebarCustomizeSheet sheet{store, [this] { ++dismissed; }};
};

TEST_F(SidebarCustomizeSheetTest, OffersEverySectionedPageWithThePinnedOnesDisabled)
{
    int offered = 0;
    for (const SidebarSection& section : sidebarSections()) {
        for (S page : section.pages) {
            SCOPED_TRACE(rawValue(page).toStdString());
            QCheckBox* toggle = sheet.pageToggle(page);
            ASSERT_NE(toggle, nullptr);
            EXPECT_EQ(toggle->text(), sidebarItemTitle(page));
            EXPECT_TRUE(toggle->isChecked());
            EXPECT_EQ(toggle->isEnabled(), !isAlwaysVisible(page));
            ++offered;
        }
    }
    // A page without a section gets no toggle, and pageToggle answers null for it, as it does for
    // filters.
    EXPECT_EQ(offered, 35);
    EXPECT_EQ(sheet.pageToggle(S::filters), nullptr);
}

TEST_F(SidebarCustomizeSheetTest, TurningAPageOffIsAnEditWithoutUndo)
{
    // An undoable edit comes first so that there is a known undo depth and action name to compare.
    // The click below must leave both alone while the revision rises.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("Sharks"); }));
    const quint64 revision = store.revision();
    const int undoDepth = int(store.undoStack().size());

    sheet.pageToggle(S::teams)->click();

    EXPECT_EQ(hiddenOf(store), QStringList{QStringLiteral("teams")});
    EXPECT_TRUE(store.db().preferences.sidebarLayout->collapsedSections.isEmpty());
    EXPECT_TRUE(store.isDirty());
    EXPECT_GT(store.revision(), revision);
    EXPECT_EQ(int(store.undoStack().size()), undoDepth);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Team"));
    EXPECT_FALSE(sheet.isShown(S::teams));
    EXPECT_FALSE(sheet.pageToggle(S::teams)->isChecked());

    // The Roster section of the sidebar now lists Athletes and Attendance.
    const auto sections = visibleSidebarSections(hiddenOf(store));
    EXPECT_EQ(sections[2].title, QStringLiteral("Roster"));
    EXPECT_EQ(sections[2].pages, (std::vector<S>{S::athletes, S::attendance}));

    // On again: the entry goes, the layout stays.
    sheet.pageToggle(S::teams)->click();
    EXPECT_EQ(hiddenOf(store), QStringList());
    EXPECT_TRUE(sheet.pageToggle(S::teams)->isChecked());
}

TEST_F(SidebarCustomizeSheetTest, ShowingAPageWithoutALayoutStoresAnEmptyOneAndIsSavedLikeAnEdit)
{
    int localChanges = 0;
    QObject::connect(&store, &DatabaseStore::localChange, [&] { ++localChanges; });
    ASSERT_FALSE(store.db().preferences.sidebarLayout.has_value());
    ASSERT_FALSE(store.isDirty());

    // With no layout stored, teams is already visible, so this call alters nothing on screen. It
    // must still store an empty layout, schedule the autosave and report exactly one local change.
    sheet.setShown(S::teams, true);

    ASSERT_TRUE(store.db().preferences.sidebarLayout.has_value());
    EXPECT_EQ(*store.db().preferences.sidebarLayout, SidebarLayout{});
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_EQ(localChanges, 1);
    EXPECT_FALSE(store.undoActionName().has_value());
}

TEST_F(SidebarCustomizeSheetTest, UndoAndRedoOfAnEarlierStepKeepTheLayoutChangedSince)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("Sharks"); }));
    sheet.setShown(S::meets, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Team"));

    // The layout is no undo step of its own, and undoing the step before it
    // must not take it back either.
    store.undo();
    EXPECT_NE(store.db().name, QStringLiteral("Sharks"));
    EXPECT_EQ(hiddenOf(store), QStringList{QStringLiteral("meets")});
    EXPECT_FALSE(sheet.pageToggle(S::meets)->isChecked()) << "the sheet shows what the database holds";

    // When this step was first made there was no layout at all. Redo must put the name back
    // without restoring that older state of the preferences.
    store.redo();
    EXPECT_EQ(store.db().name, QStringLiteral("Sharks"));
    EXPECT_EQ(hiddenOf(store), QStringList{QStringLiteral("meets")});
    EXPECT_FALSE(sheet.pageToggle(S::meets)->isChecked());
}

TEST_F(SidebarCustomizeSheetTest, PinnedPagesListedAsHiddenShowOffButStayInTheSidebar)
{
    // The toggles of home and about are disabled, so clicks cannot produce this list; it is
    // written to the store directly.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.preferences.sidebarLayout = SidebarLayout{{QStringLiteral("home"), QStringLiteral("about")}, {}};
    }));
    EXPECT_FALSE(sheet.pageToggle(S::home)->isChecked());
    EXPECT_FALSE(sheet.pageToggle(S::home)->isEnabled());
    EXPECT_FALSE(sheet.pageToggle(S::about)->isChecked());
    // The toggle follows the stored list, while the sidebar ignores entries of pinned pages. Home
    // is therefore unchecked and still shown.
    EXPECT_EQ(visibleSidebarSections(hiddenOf(store))[0].pages, std::vector<S>{S::home});
}

TEST_F(SidebarCustomizeSheetTest, TurningEverythingOffLeavesHomeAndThePinnedPages)
{
    for (const SidebarSection& section : sidebarSections()) {
        for (S page : section.pages) {
            QCheckBox* toggle = sheet.pageToggle(page);
            if (toggle->isEnabled())
                toggle->click();
        }
    }
    // Of the 35 pages offered, the three pinned ones (home, preferences and about) cannot be
    // clicked, which leaves 32 entries.
    EXPECT_EQ(hiddenOf(store).size(), 32);
    std::vector<std::pair<QString, std::vector<S>>> shown;
    for (const SidebarSection& section : visibleSidebarSections(hiddenOf(store))) {
        // Sections that lost all their pages are still returned, only empty, so they are skipped
        // before the comparison.
        if (!section.pages.empty())
            shown.emplace_back(section.title, section.pages);
    }
    const std::vector<std::pair<QString, std::vector<S>>> expected = {
        {QString(), {S::home}},
        {QStringLiteral("Setup"), {S::preferences}},
        {QStringLiteral("Data"), {S::about}},
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(SidebarCustomizeSheetTest, ShowEverythingAlwaysEditsAndEmptiesTheLayout)
{
    ASSERT_FALSE(store.isDirty());
    sheet.showEverythingButton()->click();
    EXPECT_TRUE(store.isDirty());
    ASSERT_TRUE(store.db().preferences.sidebarLayout.has_value());
    EXPECT_EQ(*store.db().preferences.sidebarLayout, SidebarLayout{});

    // The second round starts from a layout with both parts filled. Comparing with a default
    // SidebarLayout afterwards shows that the button clears the collapsed sections along with the
    // hidden pages.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.preferences.sidebarLayout =
            SidebarLayout{{QStringLiteral("teams"), QStringLiteral("codes")}, {QStringLiteral("Roster")}};
    }));
    // The sheet did not make this change, yet its toggle must already show it.
    EXPECT_FALSE(sheet.pageToggle(S::codes)->isChecked());
    sheet.showEverythingButton()->click();
    EXPECT_EQ(*store.db().preferences.sidebarLayout, SidebarLayout{});
    EXPECT_TRUE(sheet.pageToggle(S::codes)->isChecked());
    EXPECT_TRUE(store.undoStack().isEmpty());
}

TEST_F(SidebarCustomizeSheetTest, DoneDismissesWithoutStoringAnything)
{
    const quint64 revision = store.revision();
    sheet.doneButton()->click();
    EXPECT_EQ(dismissed, 1);
    // An edit would raise the revision, so an equal value shows that nothing was written.
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(sheet.doneButton()->isDefault());
}

} // namespace
} // namespace qvl
