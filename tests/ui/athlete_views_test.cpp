/*
 * Drives the filter bar and the athlete picker as real widgets over a test store, checking that
 * they follow the database and report the user's choices. A test loads a database with `switchTo`,
 * builds the widget on that store, then changes the filter, the selection or the store and reads
 * the child controls back. Signals are captured in a local variable through a lambda, so the
 * connection has to be made before the action whose result is checked.
 */
#include "store_test_support.h"
#include "widget_test_support.h"

#include "ui/athlete_filter_bar.h"
#include "ui/athlete_picker.h"
#include "ui/search_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_views_test {
namespace {

Athlete athlete(const QString& last, const QString& first, bool inactive = false)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.age = 12;
    a.isInactive = inactive;
    return a;
}

QStringList comboTexts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST(AthleteFilterBar, OffersTheDatabasesChoicesAndAppliesFavorites)
{
    test::SwitchableStore store;
    TeamDatabase db;
    Team lower;
    lower.code = QStringLiteral("b");
    Team upper;
    upper.code = QStringLiteral("B");
    db.teams = {lower, upper};
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    store.switchTo(db);

    // The flags decide which controls get built. This bar has team, gender and inactive controls
    // but no search field, for which the accessor returns null.
    AthleteFilterBar bar(&store, {false, true, false, true});
    // `isVisible` is false for children of a window that is not shown, so without this the later
    // check that the favourites button appears could not pass.
    bar.show();
    EXPECT_EQ(comboTexts(bar.teamPicker()), (QStringList{QStringLiteral("All teams"), QStringLiteral("B"),
                                                         QStringLiteral("b")}));
    EXPECT_EQ(comboTexts(bar.genderPicker()),
              (QStringList{QStringLiteral("Both"), QStringLiteral("Girls"), QStringLiteral("Boys")}));
    EXPECT_FALSE(bar.favoritesButton()->isVisible());
    EXPECT_EQ(bar.searchField(), nullptr);

    AthleteFilter heard;
    QObject::connect(&bar, &AthleteFilterBar::filterChanged, [&](const AthleteFilter& f) { heard = f; });
    // `activated` is the combo box's signal for a user's choice, and emitting it by hand does not
    // move the current index. Index 1 is Girls, so the filter must become female.
    Q_EMIT bar.genderPicker()->activated(1);
    EXPECT_EQ(heard.gender, Gender::female);

    // Changing the preference changes the words, not the choice.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.preferences.genderDesignation = GenderDesignation::menWomen; }));
    EXPECT_EQ(comboTexts(bar.genderPicker()),
              (QStringList{QStringLiteral("Both"), QStringLiteral("Women"), QStringLiteral("Men")}));
    // The emit above selected nothing in the combo box, so the bar must have set the current item
    // from its own filter.
    EXPECT_EQ(bar.genderPicker()->currentText(), QStringLiteral("Women"));

    // The checkbox reads any non-active status and writes all or active.
    AthleteFilter inactive;
    inactive.status = AthleteStatusFilter::inactive;
    bar.setFilter(inactive);
    EXPECT_TRUE(bar.inactiveBox()->isChecked());
    // The status starts as inactive. The first click clears the box and gives active, the second
    // gives all; the inactive-only status does not come back.
    bar.inactiveBox()->click();
    EXPECT_EQ(bar.filter().status, AthleteStatusFilter::active);
    bar.inactiveBox()->click();
    EXPECT_EQ(bar.filter().status, AthleteStatusFilter::all);

    // The first favourite added elsewhere brings the menu; applying one
    // resets every other field.
    FavoriteFilter favorite;
    favorite.name = QStringLiteral("Seniors");
    favorite.teamID = upper.id;
    favorite.group = QStringLiteral("SR");
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Favorite"), [&](TeamDatabase& d) { d.favoriteFilters.append(favorite); }));
    EXPECT_TRUE(bar.favoritesButton()->isVisible());
    // Fills fields the favourite does not set, so anything left over from this filter would make
    // the comparison fail.
    AthleteFilter busy;
    busy.search = QStringLiteral("smith");
    busy.gender = Gender::male;
    busy.lowAge = 8;
    busy.keeping = {QUuid::createUuid()};
    bar.setFilter(busy);
    bar.favoritesButton()->menu()->actions().front()->trigger();
    AthleteFilter expected;
    expected.teamID = upper.id;
    expected.group = QStringLiteral("SR");
    EXPECT_EQ(bar.filter(), expected);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(bar.teamPicker()->currentText(), QStringLiteral("B"));

    // A bar without the team picker keeps the team a favourite set.
    AthleteFilterBar noTeams(&store, {true, false, true, false});
    noTeams.applyFavorite(favorite);
    EXPECT_EQ(noTeams.filter().teamID, upper.id);
    EXPECT_EQ(noTeams.teamPicker(), nullptr);
    EXPECT_EQ(noTeams.inactiveBox(), nullptr);
}

TEST(AthletePicker, KeepsTheSelectedInactiveAthleteUntilAnotherIsChosen)
{
    test::SwitchableStore store;
    TeamDatabase db;
    const Athlete active = athlete(QStringLiteral("Brown"), QStringLiteral("Amy"));
    // Inactive, so it is listed only while selected. Sorting then puts Adams ahead of Brown, at
    // row 0.
    const Athlete resting = athlete(QStringLiteral("Adams"), QStringLiteral("Zed"), true);
    db.athletes = {active, resting};
    store.switchTo(db);

    AthletePicker picker(&store);
    picker.setSelection(resting.id);
    picker.show();
    ASSERT_EQ(picker.list()->count(), 2);
    EXPECT_TRUE(picker.list()->item(0)->data(AthletePicker::inactiveRole).toBool());
    EXPECT_FALSE(picker.list()->item(1)->data(AthletePicker::inactiveRole).toBool());
    EXPECT_EQ(picker.list()->item(0)->text(), QStringLiteral("Adams, Zed"));
    // The helper sets age 12 but no gender, so the M comes from the default of a new Athlete.
    EXPECT_EQ(picker.list()->item(1)->data(AthletePicker::detailRole).toString(), QStringLiteral("M 12"));
    EXPECT_TRUE(picker.list()->item(0)->isSelected());

    // Searching for someone else hides the selected athlete; clearing the
    // search brings it back, still selected.
    picker.searchField()->setText(QStringLiteral("brown"));
    EXPECT_EQ(picker.list()->count(), 1);
    picker.searchField()->setText(QString());
    ASSERT_EQ(picker.list()->count(), 2);
    EXPECT_TRUE(picker.list()->item(0)->isSelected());

    std::optional<QUuid> heard;
    QObject::connect(&picker, &AthletePicker::selectionChanged, [&](const auto& s) { heard = s; });
    // Row 1 is Brown. Choosing it ends the exemption that kept Adams in the list, so the list
    // shrinks to one.
    picker.list()->setCurrentRow(1);
    test::processFor(5);
    EXPECT_EQ(heard, active.id);
    ASSERT_EQ(picker.list()->count(), 1) << "the inactive athlete leaves the list";

    // A selection whose athlete was deleted shows no selected row.
    picker.setSelection(QUuid::createUuid());
    // The new ID matches no athlete: Adams stays out for being inactive, and Brown is listed but
    // not selected.
    EXPECT_EQ(picker.list()->count(), 1);
    EXPECT_TRUE(picker.list()->selectedItems().isEmpty());

    // A new picker starts with an empty search.
    AthletePicker again(&store);
    EXPECT_EQ(again.searchField()->text(), QString());
}

} // namespace
} // namespace athlete_views_test
} // namespace qvl
