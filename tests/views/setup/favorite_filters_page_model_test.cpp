// The Favorite Filters page model over a real store: the list and detail
// texts, add, duplicate, delete and the default mark as named edits, and the
// editor's writes, which find their filter by ID at every write.

#include "setup_fixture.h"

#include "views/setup/favorite_filters_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace favorite_filters_page_model_test {
namespace {

// Loads filters into a store, drives the page model bound to it, and checks the stored filters,
// the selection, the detail shown and the undo steps. A filter is addressed by its ID in every
// write, and the tests take those IDs from the store after loading. Two rules run through the
// cases: no more than one filter carries the default mark after a change, and a write to a filter
// that no longer exists leaves the store as it was. The confirm function is handed to the model
// before each test, so a deletion is answered by the fixture.
FavoriteFilter filter(const char* name, bool isDefault = false)
{
    FavoriteFilter f;
    f.name = QString::fromUtf8(name);
    f.isDefault = isDefault;
    return f;
}

class FavoriteFiltersPageModelTest : public ::testing::Test {
protected:
    // Must stay ahead of the model, whose initializer takes it: members are set up in the order
    // they are declared.
    test::SetupStore store;
    FavoriteFiltersPageModel model{store};
    test::SetupConfirm confirm;

    void SetUp() override { model.setConfirm(confirm.function()); }

    // Reads the database directly, so the order is the stored one and an unnamed filter appears as
    // an empty text, not as the title its row would show.
    QStringList names() const
    {
        QStringList out;
        for (const FavoriteFilter& f : store.db().favoriteFilters)
            out << f.name;
        return out;
    }

    // Counts the marks over the whole list. A result of 1 after a change shows both that the new
    // mark was set and that the old one was cleared.
    qsizetype defaults() const
    {
        const auto& all = store.db().favoriteFilters;
        return std::count_if(all.cbegin(), all.cend(), [](const FavoriteFilter& f) { return f.isDefault; });
    }

    QUuid idAt(qsizetype i) const { return store.db().favoriteFilters.at(i).id; }
};

TEST_F(FavoriteFiltersPageModelTest, AnEmptyDatabaseShowsThePlaceholderWithOnlyAddOffered)
{
    EXPECT_TRUE(model.filters().isEmpty());
    EXPECT_EQ(model.detail(), FavoriteFiltersPageModel::Detail::empty);
    EXPECT_EQ(FavoriteFiltersPageModel::emptyTitle(), QStringLiteral("Favorite filters"));
    EXPECT_FALSE(model.canDuplicate());
    EXPECT_FALSE(model.canDelete());
}

TEST_F(FavoriteFiltersPageModelTest, AddingTwiceSelectsTheSecondNewFilter)
{
    model.add();
    // A second filter with the same name is accepted, and the name gets no number. The two differ
    // by ID, and the new one is appended, so it is found at index 1.
    model.add();
    EXPECT_EQ(names(), (QStringList{"New filter", "New filter"}));
    EXPECT_EQ(model.selection(), QSet<QUuid>{idAt(1)});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Filter"));
    EXPECT_EQ(model.detail(), FavoriteFiltersPageModel::Detail::editor);
    // Undoing the add leaves a selected ID without a filter: the placeholder.
    store.undo();
    EXPECT_EQ(model.detail(), FavoriteFiltersPageModel::Detail::empty);
}

TEST_F(FavoriteFiltersPageModelTest, RowAndDetailTexts)
{
    TeamDatabase db;
    // The first filter has an empty name. Its row title falls back to "Untitled filter", which is
    // made for display.
    db.favoriteFilters = {filter(""), filter("Seniors"), filter("Age group")};
    store.load(db);
    EXPECT_EQ(FavoriteFiltersPageModel::rowTitle(store.db().favoriteFilters[0]), QStringLiteral("Untitled filter"));
    EXPECT_EQ(FavoriteFiltersPageModel::rowTitle(store.db().favoriteFilters[1]), QStringLiteral("Seniors"));
    model.setSelection({idAt(0), idAt(1), idAt(2)});
    EXPECT_EQ(model.detail(), FavoriteFiltersPageModel::Detail::multiSelection);
    EXPECT_EQ(model.multiSelectionTitle(), QStringLiteral("3 filters selected"));
    EXPECT_EQ(FavoriteFiltersPageModel::multiSelectionMessage(),
              QStringLiteral("Delete or duplicate them together, or select one to edit it."));
}

TEST_F(FavoriteFiltersPageModelTest, DuplicatesAreCopiesInStoredOrderNeverTheDefault)
{
    TeamDatabase db;
    // Marked as default and given a group and a course, so the copy shows which values are carried
    // over and that the mark is not.
    FavoriteFilter seniors = filter("Seniors", true);
    seniors.wmGroup = QStringLiteral("AM");
    seniors.course = Course::lcm;
    db.favoriteFilters = {seniors, filter(""), filter("Third")};
    store.load(db);

    model.duplicate({idAt(0)});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Filter"));
    const FavoriteFilter copy = store.db().favoriteFilters.last();
    EXPECT_EQ(copy.name, QStringLiteral("Seniors Copy"));
    EXPECT_FALSE(copy.isDefault);
    EXPECT_EQ(copy.wmGroup, QStringLiteral("AM"));
    EXPECT_EQ(copy.course, Course::lcm);
    EXPECT_TRUE(store.db().favoriteFilters[0].isDefault);
    EXPECT_EQ(model.selection(), QSet<QUuid>{copy.id});

    const qsizetype depth = store.undoStack().size();
    // The IDs are named from last to first, but the copies follow the stored order. Four filters
    // exist before the call, three loaded and one copy, so the new ones land at 4, 5 and 6, all in
    // one undo step.
    model.duplicate({idAt(2), idAt(1), idAt(0)});
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Filters"));
    // The suffix goes onto the stored name, so the unnamed filter becomes " Copy" with its leading
    // space, not a copy of the fallback title.
    EXPECT_EQ(names().mid(4), (QStringList{"Seniors Copy", " Copy", "Third Copy"}));
    EXPECT_EQ(model.selection(), (QSet<QUuid>{idAt(4), idAt(5), idAt(6)}));
    EXPECT_EQ(defaults(), 1);
}

TEST_F(FavoriteFiltersPageModelTest, DeletingAsksAndUndoDoesNotReselect)
{
    TeamDatabase db;
    db.favoriteFilters = {filter("A"), filter("B"), filter("C")};
    store.load(db);
    // All three are selected first, so the empty selection after the removal shows that deleted
    // IDs are dropped from it. Undo then restores the filters but not the selection.
    model.setSelection({idAt(0), idAt(1), idAt(2)});
    model.remove({idAt(0), idAt(1), idAt(2)});
    EXPECT_EQ(confirm.asked, (QStringList{"Delete 3 filters?", "This can be undone with Ctrl+Z."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Filters"));
    EXPECT_TRUE(model.selection().isEmpty());
    store.undo();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(model.selection().isEmpty());

    // From here the confirm function declines, so the removal must leave all three filters in
    // place.
    confirm.answer = false;
    model.remove({idAt(0)});
    EXPECT_EQ(names().size(), 3);
}

TEST_F(FavoriteFiltersPageModelTest, TheDefaultMarkMovesAndClearsThroughTheMenu)
{
    TeamDatabase db;
    db.favoriteFilters = {filter("A", true), filter("B")};
    store.load(db);

    // Marks B while A holds the mark. The count of 1 below shows that A lost it in the same call.
    model.makeDefault(idAt(1));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Make Default Filter"));
    EXPECT_TRUE(store.db().favoriteFilters[1].isDefault);
    EXPECT_EQ(defaults(), 1);
    // Made again on the default: still recorded.
    const qsizetype depth = store.undoStack().size();
    model.makeDefault(idAt(1));
    EXPECT_EQ(store.undoStack().size(), depth + 1);

    // "Not Default" on the default, then on another filter.
    model.toggleDefault(idAt(1));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Default Filter"));
    EXPECT_EQ(defaults(), 0);
    // No filter is the default at this point, so the toggle sets the mark. The next toggle finds
    // it set and clears it, and the action name follows what was done.
    model.toggleDefault(idAt(0));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Make Default Filter"));
    EXPECT_TRUE(store.db().favoriteFilters[0].isDefault);
    model.toggleDefault(idAt(0));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Default Filter"));
    EXPECT_EQ(defaults(), 0);
}

TEST_F(FavoriteFiltersPageModelTest, TheEditorsDefaultSwitchClearsTheOtherInOneStep)
{
    TeamDatabase db;
    db.favoriteFilters = {filter("A", true), filter("B")};
    store.load(db);
    // The callback touches only B. The model itself takes the mark from A within the same step,
    // which is why the stack holds one entry and a single undo puts both filters back.
    model.updateFilter(idAt(1), [](FavoriteFilter& f) { f.isDefault = true; });
    EXPECT_FALSE(store.db().favoriteFilters[0].isDefault);
    EXPECT_TRUE(store.db().favoriteFilters[1].isDefault);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Filter"));
    EXPECT_TRUE(store.isDirty());
    store.undo();
    EXPECT_TRUE(store.db().favoriteFilters[0].isDefault);
    EXPECT_FALSE(store.db().favoriteFilters[1].isDefault);
}

TEST_F(FavoriteFiltersPageModelTest, AnEditAfterAnEarlierFilterWasDeletedLandsOnItsOwnFilter)
{
    TeamDatabase db;
    db.favoriteFilters = {filter("A"), filter("B"), filter("C")};
    store.load(db);
    // Taken while A is still stored. After its removal B moves from index 1 to 0 and C from 2 to
    // 1, so only the IDs still name the same filters.
    const QUuid b = idAt(1);
    const QUuid c = idAt(2);
    model.setSelection({b});

    // The context menu deletes A while B is being edited; B's next keystroke
    // still belongs to B, and C is left alone.
    model.remove({idAt(0)});
    model.updateFilter(b, [](FavoriteFilter& f) { f.name = QStringLiteral("B renamed"); });
    ASSERT_EQ(store.db().favoriteFilters.size(), 2);
    EXPECT_EQ(store.db().favoriteFilters[0].id, b);
    EXPECT_EQ(store.db().favoriteFilters[0].name, QStringLiteral("B renamed"));
    EXPECT_EQ(store.db().favoriteFilters[1].id, c);
    EXPECT_EQ(store.db().favoriteFilters[1].name, QStringLiteral("C"));

    // After an undo that takes B away, its writes are dropped.
    TeamDatabase other;
    other.favoriteFilters = {filter("X")};
    store.load(other);
    // The revision is compared, not just the names, because it would also reveal a write that
    // happened to leave the names alike.
    const quint64 revision = store.revision();
    model.updateFilter(b, [](FavoriteFilter& f) { f.name = QStringLiteral("lost"); });
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(names(), QStringList{"X"});
}

TEST_F(FavoriteFiltersPageModelTest, PickerChoicesStartWithAny)
{
    TeamDatabase db;
    Team sharks;
    sharks.code = QStringLiteral("SHK");
    sharks.name = QStringLiteral("Sharks");
    db.teams = {sharks};
    // The group codes are stored as VAR, JV but come back as JV, VAR, so the choices are ordered.
    // The school year code must not appear among the groups.
    db.codes = {test::code(CodeType::group, "VAR"), test::code(CodeType::group, "JV"),
                test::code(CodeType::schoolYear, "SR")};
    store.load(db);
    const auto teams = model.teamChoices();
    // The entries are indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(teams.size(), 2);
    EXPECT_EQ(teams[0].first, QStringLiteral("Any"));
    // "Any" carries no ID at all, which keeps it distinct from every team. A team's entry shows
    // its code, not its name.
    EXPECT_FALSE(teams[0].second.has_value());
    EXPECT_EQ(teams[1].first, QStringLiteral("SHK"));
    EXPECT_EQ(teams[1].second, sharks.id);
    using Choice = FavoriteFiltersPageModel::CodeChoice;
    EXPECT_EQ(model.codeChoices(CodeType::group),
              (QList<Choice>{{"Any", ""}, {"JV", "JV"}, {"VAR", "VAR"}}));
}

TEST_F(FavoriteFiltersPageModelTest, EditFirstTakesTheFirstInStoredOrder)
{
    TeamDatabase db;
    db.favoriteFilters = {filter("A"), filter("B")};
    store.load(db);
    // The request covers both filters, B named first, but the editor holds one. Stored order
    // decides, so A is selected.
    model.edit({idAt(1), idAt(0)});
    EXPECT_EQ(model.selection(), QSet<QUuid>{idAt(0)});
    // Filters all gone since the menu opened leave the one being edited.
    model.edit({QUuid::createUuid()});
    EXPECT_EQ(model.selection(), QSet<QUuid>{idAt(0)});
    EXPECT_EQ(model.detail(), FavoriteFiltersPageModel::Detail::editor);
}

} // namespace
} // namespace favorite_filters_page_model_test
} // namespace qvl
