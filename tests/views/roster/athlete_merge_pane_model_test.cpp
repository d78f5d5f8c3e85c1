/*
 * Builds small team databases in a store, runs the merge model over a few athlete IDs, and checks
 * which record it suggests keeping, which record each field's value comes from, and what a merge
 * does to the store. The usual path is to fill the store, construct the model with the IDs, call
 * prepare(), optionally call keepAthlete() or chooseValue(), and then merge(). The outcome is read
 * from summary() and from the store's athletes and undo stack. The athletes stay in the store
 * while the model holds the choices, so one test changes the store behind a prepared model. The
 * mismatch warning is read without prepare().
 */
#include "roster_fixture.h"

#include "views/roster/athlete_merge_pane_model.h"
#include "views/roster/merge_summary_texts.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_merge_pane_model_test {
namespace {

using test::at;
using test::athlete;
using F = AthleteMergeField;

// Each tie-break case gives the losing record the lower-ranked fields, so a wrong order would
// show. In the birth date case the first record has both a team and a Reg ID, yet the second wins
// with a birth date alone. In the full tie the Reg IDs "1" and "2" differ, which shows that having
// one counts and its value does not.
TEST(AthleteMergePaneModel, SuggestsTheKeptRecordByActivityThenBirthDateTeamAndRegID)
{
    const Team shk = test::team("SHK", "Sharks");
    const struct {
        const char* what;
        Athlete first;
        Athlete second;
        int firstActivity;
        int secondActivity;
        int expected; // 0 or 1
    } cases[] = {
        {"more swims and entries win over every field", athlete("Lee", "Ann"),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123"), 2, 1, 0},
        {"equal activity: the birth date", athlete("Lee", "Ann", Gender::female, std::nullopt, shk.id, "123"),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4)), 1, 1, 1},
        {"then the team", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), std::nullopt, "123"),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id), 0, 0, 1},
        {"then the Reg ID", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123"), 0, 0, 1},
        {"a full tie keeps the first listed", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "1"),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "2"), 3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.teams = {shk};
        db.athletes = {c.first, c.second};
        test::giveActivity(db, c.first, c.firstActivity, 0);
        // The two records get their activity through different arguments, so the 1 to 1 case is a
        // tie only if both kinds are added together. Ranking one kind above the other would settle
        // it before the birth date was looked at.
        test::giveActivity(db, c.second, 0, c.secondActivity);
        test::RosterStore store(db);
        AthleteMergePaneModel model(store, test::idsOf({&c.first, &c.second}));
        model.prepare();
        // Stops this test if no record was suggested, because the next line dereferences the
        // optional.
        ASSERT_TRUE(model.survivorID());
        EXPECT_EQ(*model.survivorID(), c.expected == 0 ? c.first.id : c.second.id);
        EXPECT_EQ(model.choices().size(), allAthleteMergeFields().size());
    }
}

// Two records of one swimmer, where each has something the other lacks: busy has the team, other
// has the preferred name. The Reg IDs differ only by a hyphen.
class AthleteMergePaneTest : public ::testing::Test {
protected:
    // Declared before busy, whose initializer reads shk.id; members are initialized in declaration
    // order.
    Team shk = test::team("SHK", "Sharks");
    // The busy record has a blank preferred name the other one fills.
    Athlete busy = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123456");
    Athlete other = athlete("Lee", "Annie", Gender::female, at(2012, 3, 4), std::nullopt, "123-456");
    test::RosterStore store;

    void SetUp() override
    {
        // Has to be set before the database takes its copies of the records below, or the stored
        // record would lack the name.
        other.preferredName = QStringLiteral("Nan");
        TeamDatabase db;
        db.teams = {shk};
        db.athletes = {busy, other};
        // Activity only for busy makes it the suggested survivor in the tests that use this
        // fixture.
        test::giveActivity(db, busy, 2, 1);
        store.load(db);
    }
};

TEST_F(AthleteMergePaneTest, KeepingARecordResetsEveryChoiceAndChoosingChangesOneField)
{
    AthleteMergePaneModel model(store, test::idsOf({&busy, &other}));
    model.prepare();
    ASSERT_EQ(model.survivorID(), busy.id);
    EXPECT_EQ(model.choices().at(F::preferredName), other.id) << "a blank field takes the other record's value";
    EXPECT_EQ(model.choices().at(F::firstName), busy.id);

    // Taking one value from the other record moves neither the other choices nor the survivor.
    model.chooseValue(F::firstName, other);
    EXPECT_EQ(model.choices().at(F::firstName), other.id);
    EXPECT_EQ(model.choices().at(F::lastName), busy.id);
    EXPECT_EQ(model.survivorID(), busy.id);

    // The kept record's own header too puts every row back to its defaults.
    model.keepAthlete(busy);
    EXPECT_EQ(model.choices().at(F::firstName), busy.id);

    model.chooseValue(F::firstName, other);
    model.keepAthlete(other);
    EXPECT_EQ(model.survivorID(), other.id);
    for (F field : allAthleteMergeFields()) {
        SCOPED_TRACE(rawValue(field).toStdString());
        // Team is the exception because other has none: its blank is filled from busy, just as
        // busy's blank preferred name was filled from other earlier.
        const QUuid expected = field == F::team ? busy.id : other.id;
        EXPECT_EQ(model.choices().at(field), expected);
    }

    // Showing the pane again keeps what the user picked.
    model.chooseValue(F::lastName, busy);
    // With other kept, the default for the last name would be other, so finding busy afterwards
    // proves that a second prepare() did not rebuild the choices.
    model.prepare();
    EXPECT_EQ(model.survivorID(), other.id);
    EXPECT_EQ(model.choices().at(F::lastName), busy.id);
}

// A reason is given only when both records have a value and the values differ. Reasons are joined
// in a fixed order: Reg IDs, genders, birth dates.
TEST(AthleteMergePaneModel, WarnsWhenTheRecordsDisagree)
{
    const QString tail = QStringLiteral(" \u2014 check they really are the same swimmer.");
    const struct {
        const char* what;
        Athlete first;
        Athlete second;
        QString warning;
    } cases[] = {
        {"Reg IDs equal as keys, genders differ", athlete("Lee", "Ann", Gender::female, std::nullopt, {}, "123-456"),
         athlete("Lee", "Ann", Gender::male, std::nullopt, {}, "123456"),
         QStringLiteral("These records have different genders") + tail},
        {"all three differ", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), {}, "111"),
         athlete("Lee", "Ann", Gender::male, at(2012, 3, 5), {}, "222"),
         QStringLiteral("These records have different Reg IDs, different genders, different birth dates") + tail},
        {"an empty Reg ID gives no reason", athlete("Lee", "Ann", Gender::female, std::nullopt, {}, ""),
         athlete("Lee", "Ann", Gender::female, std::nullopt, {}, "222"), QString()},
        {"08:00 and 20:00 of one day are one birth date", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4, 8)),
         athlete("Lee", "Ann", Gender::female, at(2012, 3, 4, 20)), QString()},
        {"a missing birth date takes no part", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4)),
         athlete("Lee", "Ann", Gender::female), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.athletes = {c.first, c.second};
        test::RosterStore store(db);
        AthleteMergePaneModel model(store, test::idsOf({&c.first, &c.second}));
        EXPECT_EQ(model.mismatchWarning(), c.warning);
    }
}

TEST(AthleteMergePaneModel, PreviewsTheKeptAthleteAsTheMergeWouldLeaveIt)
{
    const Team shk = test::team("SHK", "Sharks");
    struct Case {
        const char* what;
        Athlete kept;
        Athlete other;
        QString preview;
    };
    const Case cases[] = {
        {"every part", athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id, "123456"),
         athlete("Lee", "Ann", Gender::female), QStringLiteral("Lee, Ann \u00B7 Girls \u00B7 3/4/2012 \u00B7 SHK \u00B7 123456")},
        {"without birth date, team and Reg ID", athlete("Lee", "Ann", Gender::female),
         athlete("Lee", "Ann", Gender::female), QStringLiteral("Lee, Ann \u00B7 Girls")},
        {"a blank of the kept record filled from the other", athlete("Lee", "Ann", Gender::female),
         athlete("Lee", "Ann", Gender::female, std::nullopt, shk.id),
         QStringLiteral("Lee, Ann \u00B7 Girls \u00B7 SHK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        // Fixes the wording of the gender part, which the expected texts spell as "Girls".
        db.preferences.genderDesignation = GenderDesignation::boysGirls;
        db.teams = {shk};
        db.athletes = {c.kept, c.other};
        // One unit of activity keeps the intended record as survivor. In the last case the other
        // record has a team and the kept one does not, so without it the team tie-break would pick
        // the other.
        test::giveActivity(db, c.kept, 1, 0);
        test::RosterStore store(db);
        AthleteMergePaneModel model(store, test::idsOf({&c.kept, &c.other}));
        model.prepare();
        ASSERT_EQ(model.survivorID(), c.kept.id);
        EXPECT_EQ(model.keptAthletePreviewText(), c.preview);
    }
}

TEST(AthleteMergePaneModel, RecordsGoneFromTheDatabaseLeaveNothingToMerge)
{
    const Athlete kept = athlete("Lee", "Ann");
    const Athlete goneA = athlete("Lee", "Anne");
    const Athlete goneB = athlete("Lee", "Annie");
    TeamDatabase db;
    db.athletes = {kept};
    test::RosterStore store(db);
    // The missing IDs stand on both sides of the existing one, so the model must skip them
    // wherever they are in the list.
    AthleteMergePaneModel model(store, test::idsOf({&goneA, &kept, &goneB}));
    model.prepare();
    EXPECT_EQ(model.heading(), QStringLiteral("Merge 1 athlete"));
    EXPECT_FALSE(model.hasSomethingToMerge());
    EXPECT_FALSE(model.canMerge());
    // Called although canMerge() is false: it must do nothing, leaving no summary and no undo
    // step.
    model.merge();
    EXPECT_FALSE(model.summary());
    EXPECT_EQ(store.undoStack().size(), 0);
}

TEST_F(AthleteMergePaneTest, MergeIsOneUndoableEditThatUndoRestoresWhole)
{
    const QByteArray before = test::savedContent(store.db());
    AthleteMergePaneModel model(store, test::idsOf({&busy, &other}));
    model.prepare();
    // A choice that differs from the default shows that merge() follows the choices: busy survives
    // with its own ID but ends up with the first name "Annie".
    model.chooseValue(F::firstName, other);
    ASSERT_TRUE(model.canMerge());
    model.merge();

    ASSERT_TRUE(model.summary());
    EXPECT_EQ(model.summary()->title, QStringLiteral("Merge Athletes"));
    EXPECT_FALSE(model.summary()->headline.isEmpty());
    ASSERT_EQ(store.db().athletes.size(), 1);
    EXPECT_EQ(store.db().athletes.first().id, busy.id);
    EXPECT_EQ(store.db().athletes.first().firstName, QStringLiteral("Annie"));
    EXPECT_FALSE(model.canMerge()) << "a second merge in the same pane";
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge Athletes"));

    // The saved content is compared as a whole, so the removed record, the changed name and the
    // activity all have to come back in this single step.
    store.undo();
    EXPECT_EQ(test::savedContent(store.db()), before);
}

TEST_F(AthleteMergePaneTest, AKeptRecordDeletedMeanwhileEndsInNothingWasMerged)
{
    const Athlete third = athlete("Lee", "A.");
    EXPECT_TRUE(store.mutate(QStringLiteral("Add"), [&](TeamDatabase& db) { db.athletes.append(third); }));
    AthleteMergePaneModel model(store, test::idsOf({&busy, &other, &third}));
    model.prepare();
    ASSERT_EQ(model.survivorID(), busy.id);
    // Removes busy, which SetUp put first in the list, after the model has already settled on it
    // as survivor.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Athlete"), [&](TeamDatabase& db) { db.athletes.removeFirst(); }));
    const QByteArray before = test::savedContent(store.db());
    // Read after the add and the delete, so the final comparison sees only what merge() itself
    // might push.
    const qsizetype depth = store.undoStack().size();

    EXPECT_FALSE(model.keptAthletePreview());
    EXPECT_TRUE(model.canMerge()) << "two records are still there";
    model.merge();
    ASSERT_TRUE(model.summary());
    EXPECT_EQ(model.summary()->title, QStringLiteral("Merge Athletes"));
    // An attempt that merged nothing still yields a summary, but with an empty headline;
    // mergeSummaryTexts() turns that into the sentence the user reads.
    EXPECT_TRUE(model.summary()->headline.isEmpty());
    EXPECT_EQ(mergeSummaryTexts(*model.summary(), std::nullopt).headline, QStringLiteral("Nothing was merged."));
    EXPECT_EQ(test::savedContent(store.db()), before);
    EXPECT_EQ(store.undoStack().size(), depth);
}

} // namespace
} // namespace athlete_merge_pane_model_test
} // namespace qvl
