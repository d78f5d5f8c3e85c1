// The age-group systems model over a real store: the system shown and the
// "default" tag, the rules and band labels, making a system the default,
// and custom age groups made from a system's bands; and the tag rows of
// FlowText.

#include "setup_fixture.h"

#include "ui/flow_text.h"
#include "views/setup/age_groups_hub_model.h"
#include "views/setup/custom_age_groups_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace age_groups_hub_model_test {
namespace {

// Throws for an unknown ID, so a misspelt one fails the test that asked instead of comparing
// against some other system. The reference points into the list that systems() returns, so that
// list has to outlive the call.
const AgeGroupSystem& systemWithID(const char* id)
{
    for (const AgeGroupSystem& system : AgeGroupsHubModel::systems()) {
        if (system.id == QLatin1String(id))
            return system;
    }
    throw std::runtime_error("no such system");
}

// The store starts without a loaded database; tests that need a particular default system load one
// and then call pageShown().
class AgeGroupsHubModelTest : public ::testing::Test {
protected:
    test::SetupStore store;
    // Declared after the store because it is constructed from it.
    AgeGroupsHubModel model{store};

    // Collects the tagged systems across the whole list, so a comparison with one ID also proves
    // that no other system carries the tag.
    QStringList defaultTagged() const
    {
        QStringList out;
        for (const AgeGroupSystem& system : AgeGroupsHubModel::systems()) {
            if (model.isDefault(system))
                out << system.id;
        }
        return out;
    }
};

TEST_F(AgeGroupsHubModelTest, BandLabels)
{
    // Equal ends collapse to a single number, a missing low end reads "& Under", a missing high
    // end "& Over", and with both missing the band is "Open".
    const struct {
        AgeRange range;
        const char* label;
    } cases[] = {
        {{9, 10}, "9-10"}, {{12, 12}, "12"}, {{std::nullopt, 8}, "8 & Under"},
        {{18, std::nullopt}, "18 & Over"}, {{std::nullopt, std::nullopt}, "Open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeGroupsHubModel::bandLabel(c.range), QString::fromUtf8(c.label));
}

TEST_F(AgeGroupsHubModelTest, ASystemWithoutAgeGroupsOffersNoBandsToCreate)
{
    model.setSystemID(QStringLiteral("school"));
    const AgeGroupSystem& school = model.shownSystem();
    EXPECT_EQ(school.id, QStringLiteral("school"));
    const auto rules = AgeGroupsHubModel::ruleRows(school);
    ASSERT_EQ(rules.size(), 4);
    EXPECT_EQ(rules[0], (std::pair<QString, QString>{"Age-up date:", "First day of the meet"}));
    EXPECT_EQ(rules[1].second, QStringLiteral("No — every event is open"));
    EXPECT_EQ(rules[2].second, QStringLiteral("Not allowed"));
    EXPECT_TRUE(school.bands.empty());
    // Creating groups depends on the shown system having bands, and this one has none.
    EXPECT_FALSE(model.canCreateCustomGroups());
}

TEST_F(AgeGroupsHubModelTest, TheShownSystemComesFromTheDatabaseOnEveryShow)
{
    // Before any show the model already points at a system, the first in the list.
    EXPECT_EQ(model.systemID(), AgeGroupsHubModel::systems().front().id);
    TeamDatabase db;
    db.preferences.defaultAgeGroupSystemID = QStringLiteral("ymca");
    store.load(db);
    // This call is what takes the default from the database; the tests make it by hand after
    // loading.
    model.pageShown();
    EXPECT_EQ(model.systemID(), QStringLiteral("ymca"));
    EXPECT_EQ(defaultTagged(), QStringList{"ymca"});

    // Another tab and back keeps the choice; a new show takes the database's.
    model.setSystemID(QStringLiteral("us-masters"));
    model.setTab(1);
    model.setTab(0);
    EXPECT_EQ(model.systemID(), QStringLiteral("us-masters"));
    EXPECT_EQ(model.shownSystem().ageUpRule, AgeUpRule::mastersByCourse);
    // The unsaved choice of us-masters is dropped here, because showing the page starts again from
    // the stored default.
    model.pageShown();
    EXPECT_EQ(model.systemID(), QStringLiteral("ymca"));

    // An unknown ID shows the first system.
    model.setSystemID(QStringLiteral("nowhere"));
    EXPECT_EQ(model.shownSystem().id, AgeGroupsHubModel::systems().front().id);
}

TEST_F(AgeGroupsHubModelTest, UsingAsDefaultIsAlwaysRecordedAndItsTagFollowsUndo)
{
    TeamDatabase db;
    db.preferences.defaultAgeGroupSystemID = QStringLiteral("usa-swimming");
    store.load(db);
    model.pageShown();
    // The system is already the default, so nothing changes in value, yet one undo step must
    // appear.
    model.useAsDefault();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Default Age-Group System"));
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(defaultTagged(), QStringList{"usa-swimming"});

    // Choosing a system just shows it; the tag moves with useAsDefault() below.
    model.setSystemID(QStringLiteral("swim-england"));
    model.useAsDefault();
    EXPECT_EQ(defaultTagged(), QStringList{"swim-england"});
    // No pageShown() follows the undo, so the tag has to be read from the database each time and
    // not remembered by the model.
    store.undo();
    EXPECT_EQ(defaultTagged(), QStringList{"usa-swimming"});
}

TEST_F(AgeGroupsHubModelTest, CreatingFromBandsAddsEachRangeOnceThenOnlyRecordsAndToasts)
{
    model.setSystemID(QStringLiteral("world-aquatics"));
    model.createCustomGroups();
    const QList<CustomAgeGroup> first = store.db().customAgeGroups;
    ASSERT_EQ(first.size(), qsizetype(systemWithID("world-aquatics").bands.size()));
    // The first band is open at the bottom and the last one at the top, so 0 and 109 are the
    // values filled in for the missing ends.
    EXPECT_EQ(first[0].lowAge, 0);
    EXPECT_EQ(first[0].highAge, 10);
    EXPECT_EQ(first[8].lowAge, 18);
    EXPECT_EQ(first[8].highAge, 109);
    EXPECT_EQ(first[0].events, CustomAgeGroupsPageModel::defaultEvents());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Custom Age Groups"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Custom age groups added"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("See the Custom Age Groups tab."));
    EXPECT_FALSE(store.lastMessage()->isError);
    // Creating does not switch tabs, which is why the message tells the user where to look.
    EXPECT_EQ(model.tab(), 0);

    const QUuid firstMessage = store.lastMessage()->id;
    // Taken before the second run, which must add no group but still one undo step and a new
    // message, recognised by its different ID.
    const qsizetype depth = store.undoStack().size();
    model.createCustomGroups();
    EXPECT_EQ(store.db().customAgeGroups, first);
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_NE(store.lastMessage()->id, firstMessage);
}

TEST_F(AgeGroupsHubModelTest, BandsBecomeRangesWithOpenEndsFilledAndEqualRangesMadeOnce)
{
    // Holds both kinds of half-open band, one open at both ends and a repeated one, so each rule
    // has an example.
    const std::vector<AgeRange> bands{{std::nullopt, 8}, {18, std::nullopt}, {std::nullopt, std::nullopt},
                                      {9, 10}, {9, 10}};
    const auto ranges = AgeGroupsHubModel::customRanges(bands);
    // Five bands give four ranges: the fully open band is dropped, while the repeated 9 to 10 is
    // kept at this stage.
    EXPECT_EQ(ranges, (std::vector<std::pair<qint64, qint64>>{{0, 8}, {18, 109}, {9, 10}, {9, 10}}));
    TeamDatabase db;
    appendMissingAgeGroups(db, ranges);
    // The repeat is removed here, when groups are appended: the second 9 to 10 finds an equal
    // range already present, leaving three.
    ASSERT_EQ(db.customAgeGroups.size(), 3);
    // The way back also holds: a stored range of 0 to 8 reads as "8 & Under" again, and 18 to 109
    // as "18 & Over".
    EXPECT_EQ(CustomAgeGroupsPageModel::rowTitle(db.customAgeGroups[0]), QStringLiteral("8 & Under"));
    EXPECT_EQ(CustomAgeGroupsPageModel::rowTitle(db.customAgeGroups[1]), QStringLiteral("18 & Over"));
}

// Seven items make a full row and a remainder of one; exactly six must not leave an empty second
// row, and no items give no rows.
TEST(FlowTextRows, TakesItemsInRowsOfSix)
{
    const QStringList seven{"a", "b", "c", "d", "e", "f", "g"};
    EXPECT_EQ(FlowText::rows(seven), (QList<QStringList>{seven.mid(0, 6), QStringList{"g"}}));
    EXPECT_EQ(FlowText::rows(seven.mid(0, 6)).size(), 1);
    EXPECT_TRUE(FlowText::rows({}).isEmpty());
}

} // namespace
} // namespace age_groups_hub_model_test
} // namespace qvl
