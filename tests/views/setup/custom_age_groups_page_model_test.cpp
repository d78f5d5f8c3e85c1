// The custom age groups model over a real store: the list by low age, the
// fixed event lists, the standard groups, duplicate and delete as named
// edits, and the editor's writes, which find their group by ID.

#include "setup_fixture.h"

#include "views/setup/custom_age_groups_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace custom_age_groups_page_model_test {
namespace {

// Loads small databases of age groups into a store, drives the page model bound to it, and checks
// the stored groups, the listed rows, the selection and the name of the newest undo step. Every
// write goes through the model, while most results are read back from the store, so a test sees
// what was kept and not just what the page shows. Rows are compared as one text made of title and
// event count. IDs are taken after the load and before any removal, because a stored position can
// pass to another group while an ID stays with its own.
CustomAgeGroup group(qint64 low, qint64 high, std::vector<EventKey> events = {})
{
    CustomAgeGroup g;
    g.lowAge = low;
    g.highAge = high;
    g.events = std::move(events);
    return g;
}

class CustomAgeGroupsPageModelTest : public ::testing::Test {
protected:
    // The model is built from the store, so the store has to be declared first: members are
    // initialized in this order and destroyed in reverse.
    test::SetupStore store;
    CustomAgeGroupsPageModel model{store};
    test::SetupConfirm confirm;

    void SetUp() override { model.setConfirm(confirm.function()); }

    // Goes through listedGroups(), so the texts come in the order the page shows, not the stored
    // order. A group of 11 to 12 with 23 events becomes "11-12/23 events".
    QStringList listed() const
    {
        QStringList out;
        for (const CustomAgeGroup& g : model.listedGroups())
            out << CustomAgeGroupsPageModel::rowTitle(g) + QLatin1Char('/') + CustomAgeGroupsPageModel::rowCount(g);
        return out;
    }

    // The index is a position in stored order, looked up at the moment of the call. After a
    // removal the same index can give another group's ID.
    QUuid idAt(qsizetype i) const { return store.db().customAgeGroups.at(i).id; }
};

TEST_F(CustomAgeGroupsPageModelTest, TheEditorOffersTwentySixEventsEndingWithTheMetricDistances)
{
    EXPECT_EQ(CustomAgeGroupsPageModel::defaultEvents().size(), 23u);
    EXPECT_EQ(CustomAgeGroupsPageModel::metricEvents().size(), 22u);
    const std::vector<EventKey>& editor = CustomAgeGroupsPageModel::editorEvents();
    ASSERT_EQ(editor.size(), 26u);
    // This form of std::equal reads as many editor entries as there are defaults, so it needs the
    // size checked by the ASSERT above.
    EXPECT_TRUE(std::equal(CustomAgeGroupsPageModel::defaultEvents().cbegin(),
                           CustomAgeGroupsPageModel::defaultEvents().cend(), editor.cbegin()));
    EXPECT_EQ(editor[22].displayName(), QStringLiteral("400 Medley Relay"));
    QStringList tail;
    // Starts at 23, the number of defaults, so the tail holds just what the editor adds: 26 - 23 =
    // 3 events.
    for (size_t i = 23; i < editor.size(); ++i)
        tail << editor[i].displayName();
    EXPECT_EQ(tail, (QStringList{"400 Freestyle", "800 Freestyle", "1500 Freestyle"}));
    EXPECT_EQ(editor[15].displayName(), QStringLiteral("100 Individual Medley"));
}

TEST_F(CustomAgeGroupsPageModelTest, StandardGroupsAreAddedOnceButAlwaysRecorded)
{
    model.addStandardGroups();
    EXPECT_EQ(listed(), (QStringList{"10 & Under/23 events", "11-12/23 events", "13-14/23 events",
                                     "15 & Over/23 events"}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Standard Age Groups"));
    EXPECT_EQ(store.db().customAgeGroups[0].events, CustomAgeGroupsPageModel::defaultEvents());

    // The second call finds all four bands present and adds none, yet it still pushes a step. Only
    // the stack depth can show that, as the action name is the same both times.
    const qsizetype depth = store.undoStack().size();
    model.addStandardGroups();
    EXPECT_EQ(store.db().customAgeGroups.size(), 4);
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Standard Age Groups"));
}

TEST_F(CustomAgeGroupsPageModelTest, AStandardBandThatExistsIsLeftAsItIs)
{
    TeamDatabase db;
    // One event instead of 23 makes an overwritten band visible. The other three bands are added
    // behind it, so it stays at stored index 0 while it is listed third.
    db.customAgeGroups = {group(13, 14, {EventKey{Stroke::free, 100, false}})};
    store.load(db);
    model.addStandardGroups();
    ASSERT_EQ(store.db().customAgeGroups.size(), 4);
    EXPECT_EQ(store.db().customAgeGroups[0].events.size(), 1u);
    EXPECT_EQ(listed(), (QStringList{"10 & Under/23 events", "11-12/23 events", "13-14/1 events",
                                     "15 & Over/23 events"}));
}

TEST_F(CustomAgeGroupsPageModelTest, ListedByLowAgeKeepingStoredOrderForEqualAges)
{
    TeamDatabase db;
    // Two groups share the low age 11, with 11-12 stored first, so the listing needs a stable
    // order. The group from 15 to 12 shows that the ages of a row are not swapped.
    db.customAgeGroups = {group(11, 12), group(0, 8), group(11, 14), group(15, 12)};
    store.load(db);
    // A high age below the low age is shown as the label makes it.
    EXPECT_EQ(listed(), (QStringList{"8 & Under/0 events", "11-12/0 events", "11-14/0 events",
                                     "15-12/0 events"}));
    // The stored order is untouched.
    EXPECT_EQ(store.db().customAgeGroups[0].lowAge, 11);
}

TEST_F(CustomAgeGroupsPageModelTest, AddingMakesAnOpenGroupAndSelectsIt)
{
    model.add();
    EXPECT_EQ(listed(), QStringList{"Open/0 events"});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Age Group"));
    EXPECT_EQ(model.selection(), QSet<QUuid>{idAt(0)});
    EXPECT_EQ(model.detail(), CustomAgeGroupsPageModel::Detail::editor);
}

TEST_F(CustomAgeGroupsPageModelTest, EventSwitchesKeepTheOrderTheyWereTurnedOn)
{
    TeamDatabase db;
    const EventKey free25{Stroke::free, 25, false};
    // The event is stored twice on purpose: turning other events on must leave both copies, and
    // the row count takes each entry, so 2 + 2 gives "4 events".
    db.customAgeGroups = {group(9, 10, {free25, free25})};
    store.load(db);
    const QUuid id = idAt(0);
    const EventKey fly100{Stroke::fly, 100, false};
    const EventKey free50{Stroke::free, 50, false};
    model.setEventShown(id, fly100, true);
    model.setEventShown(id, free50, true);
    // The event is already on, so this call neither appends it again nor moves it behind free50.
    model.setEventShown(id, fly100, true);
    EXPECT_EQ(store.db().customAgeGroups[0].events, (std::vector<EventKey>{free25, free25, fly100, free50}));
    EXPECT_EQ(CustomAgeGroupsPageModel::rowCount(store.db().customAgeGroups[0]), QStringLiteral("4 events"));
    // Turning off removes every copy.
    model.setEventShown(id, free25, false);
    EXPECT_EQ(store.db().customAgeGroups[0].events, (std::vector<EventKey>{fly100, free50}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Age Group"));
}

TEST_F(CustomAgeGroupsPageModelTest, AgesAreStoredUncheckedAndMoveTheRow)
{
    TeamDatabase db;
    db.customAgeGroups = {group(9, 10), group(11, 12)};
    store.load(db);
    // Moving the row to the top of the list leaves the stored order alone, so idAt(1) on the next
    // line is still the same group. Each of the two writes is a step of its own.
    model.setLowAge(idAt(1), 5);
    model.setHighAge(idAt(1), 3);
    EXPECT_EQ(listed(), (QStringList{"5-3/0 events", "9-10/0 events"}));
    EXPECT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Age Group"));
}

TEST_F(CustomAgeGroupsPageModelTest, AnEditAfterAnEarlierGroupWasDeletedLandsOnItsOwnGroup)
{
    TeamDatabase db;
    db.customAgeGroups = {group(8, 8), group(9, 10), group(11, 12)};
    store.load(db);
    // Both IDs are read before the removal. Once 8-8 is gone, index 1 belongs to 11-12, and a
    // write that went by position would change the wrong group.
    const QUuid nineTen = idAt(1);
    const QUuid elevenTwelve = idAt(2);
    model.setSelection({nineTen});
    model.remove({idAt(0)});
    model.setHighAge(nineTen, 11);
    ASSERT_EQ(store.db().customAgeGroups.size(), 2);
    EXPECT_EQ(store.db().customAgeGroups[0].id, nineTen);
    EXPECT_EQ(store.db().customAgeGroups[0].highAge, 11);
    EXPECT_EQ(store.db().customAgeGroups[1].id, elevenTwelve);
    EXPECT_EQ(store.db().customAgeGroups[1].lowAge, 11);
    EXPECT_EQ(store.db().customAgeGroups[1].highAge, 12);

    // Gone altogether: the write is dropped.
    store.load({});
    // Read after the load, so the write below is the only thing that could move the revision
    // between the two readings.
    const quint64 revision = store.revision();
    model.setLowAge(nineTen, 1);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_TRUE(store.db().customAgeGroups.isEmpty());
}

TEST_F(CustomAgeGroupsPageModelTest, EditTakesTheFirstListedGroupAndIgnoresGroupsThatAreGone)
{
    TeamDatabase db;
    db.customAgeGroups = {group(13, 14), group(11, 12), group(0, 10)};
    store.load(db);
    const QUuid thirteen = store.db().customAgeGroups.at(0).id;
    const QUuid eleven = store.db().customAgeGroups.at(1).id;
    // Listed by low age, so 11-12 comes before 13-14 though stored after it.
    model.edit({thirteen, eleven});
    EXPECT_EQ(model.selection(), QSet<QUuid>{eleven});
    // ASSERT ends the test here if no group is being edited, since the next line dereferences
    // editedGroup().
    ASSERT_EQ(model.detail(), CustomAgeGroupsPageModel::Detail::editor);
    EXPECT_EQ(model.editedGroup()->lowAge, 11);
    model.edit({QUuid::createUuid()});
    EXPECT_EQ(model.selection(), QSet<QUuid>{eleven});
}

TEST_F(CustomAgeGroupsPageModelTest, DuplicateAndDeleteAreNamedEdits)
{
    TeamDatabase db;
    CustomAgeGroup seniors = group(15, 109, {EventKey{Stroke::im, 400, false}});
    // A value besides ages and events, so the comparison below also shows that this field is
    // carried into the copy.
    seniors.order = 3;
    db.customAgeGroups = {seniors, group(9, 10)};
    store.load(db);

    model.duplicate({idAt(0)});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Age Group"));
    CustomAgeGroup copy = store.db().customAgeGroups.last();
    EXPECT_NE(copy.id, seniors.id);
    EXPECT_EQ(model.selection(), QSet<QUuid>{copy.id});
    // The ID is the one thing meant to differ. With it made equal, the comparison covers the rest
    // of the group.
    copy.id = seniors.id;
    EXPECT_EQ(copy, seniors);

    // Three groups are stored by now, and two more copies make five. Deleting two below leaves
    // three. The confirmation texts hold one question only, so duplicating did not ask.
    model.duplicate({idAt(0), idAt(1)});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Age Groups"));
    EXPECT_EQ(model.multiSelectionTitle(), QStringLiteral("2 age groups selected"));

    model.remove({idAt(0), idAt(1)});
    EXPECT_EQ(confirm.asked, (QStringList{"Delete 2 age groups?", "This can be undone with Ctrl+Z."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Age Groups"));
    EXPECT_EQ(store.db().customAgeGroups.size(), 3);
}

} // namespace
} // namespace custom_age_groups_page_model_test
} // namespace qvl
