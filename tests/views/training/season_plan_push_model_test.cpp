// The push sheet's model: the one-time prefill of team and groups, the group
// choices per team, the warning about entries to be replaced, and the push
// with its undo step and toast.

#include "views/training/season/season_plan_push_model.h"

#include "common/test_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace season_plan_push_model_test {
namespace {

// Tests the push model without widgets: a plan is stored, the model picks a team and groups from
// it, and a push turns the planned days into calendar entries. The fixture's plan has one week
// with a day split by group, a whole-team day and a day off, and the expected counts follow from
// these three. A test creates the model on a plan's id, calls prefill where it wants the suggested
// choices, and then reads the warning or pushes. Results are read from the store, including its
// undo stack and last message.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

Practice practiceOf(qint64 yards)
{
    Practice p;
    p.totalYards = yards;
    return p;
}

// Holds two teams, four groups and one plan. Their ids are shared between these members and the
// stored copies, so tests can compare against the members.
class SeasonPlanPushModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    Team teamA, teamB;
    PracticeGroup sprintOfB, sprintAny, sprintOfA, distanceOfA;
    SeasonPlanRecord plan;

    void SetUp() override
    {
        teamA.code = QStringLiteral("A");
        teamA.name = QStringLiteral("Alpha");
        teamB.code = QStringLiteral("B");
        const auto group = [](const QString& name, TrainingGroup kind, std::optional<QUuid> team) {
            PracticeGroup g;
            g.name = name;
            g.canonicalGroup = kind;
            g.teamID = team;
            return g;
        };
        sprintOfB = group("Sprint B", TrainingGroup::sprint, teamB.id);
        sprintAny = group("Sprint any", TrainingGroup::sprint, std::nullopt);
        sprintOfA = group("Sprint A", TrainingGroup::sprint, teamA.id);
        distanceOfA = group("Distance A", TrainingGroup::distance, teamA.id);

        plan.name = QStringLiteral("Spring");
        plan.teamID = teamA.id;
        PlannedWeek week;
        PlannedDay split;
        split.date = local(2026, 3, 2, 9);
        split.zone = EnergyZone::en2;
        // Sprint and distance have matching groups in team A, but no group is of the im kind. This
        // training group therefore stays unmapped and gets no entry in a push.
        split.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practiceOf(3000)},
                                                                   {TrainingGroup::distance, practiceOf(5000)},
                                                                   {TrainingGroup::im, practiceOf(4000)}};
        // One practice for the whole team, so it needs no group mapping to be written.
        PlannedDay whole;
        whole.date = local(2026, 3, 3);
        whole.zone = EnergyZone::en1Primary;
        whole.practice = practiceOf(4500);
        // Has no practice and yields no entry, but its date still counts as one of the plan's
        // days.
        PlannedDay off;
        off.date = local(2026, 3, 4);
        off.zone = EnergyZone::off;
        week.days = {split, whole, off};
        plan.weeks = {week};
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.teams = {teamA, teamB};
            // The order matters: prefill takes the first group that fits, and the choice list
            // keeps this order. Sprint B stands first to prove that another team's group is
            // skipped.
            db.practiceGroups = {sprintOfB, sprintAny, sprintOfA, distanceOfA};
            db.seasonPlans = {plan};
        }));
    }
    void addEntries(const std::vector<PracticeCalendarEntry>& entries)
    {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            for (const auto& e : entries)
                db.practiceEntries.append(e);
        }));
    }
    // Makes a season entry unless told otherwise. An empty team means the entry belongs to no
    // team.
    static PracticeCalendarEntry entry(const QDateTime& date, std::optional<QUuid> team,
                                       PracticeCalendarEntry::Source source = PracticeCalendarEntry::Source::season)
    {
        PracticeCalendarEntry e;
        e.date = date;
        e.teamID = team;
        e.source = source;
        return e;
    }
};

TEST_F(SeasonPlanPushModelTest, PrefillTakesThePlansTeamAndFirstMatchingGroupsOnce)
{
    SeasonPlanPushModel sheet(store, plan.id);
    EXPECT_EQ(sheet.trainingGroups(),
              (std::vector<TrainingGroup>{TrainingGroup::distance, TrainingGroup::im, TrainingGroup::sprint}));
    sheet.prefill();
    EXPECT_EQ(sheet.teamID, teamA.id);
    // Sprint B belongs to another team; the unassigned group comes first.
    EXPECT_EQ(sheet.groupMap,
              (std::map<TrainingGroup, QUuid>{{TrainingGroup::sprint, sprintAny.id},
                                              {TrainingGroup::distance, distanceOfA.id}}));
    sheet.teamID = teamB.id;
    sheet.groupMap.clear();
    // A second prefill must not undo the user's choices, even when the cleared map looks as if it
    // had never been filled.
    sheet.prefill();
    EXPECT_EQ(sheet.teamID, teamB.id);
    EXPECT_TRUE(sheet.groupMap.empty());
    EXPECT_EQ(sheet.descriptionLine(),
              QStringLiteral("Writes every planned practice and meet day of \"Spring\" onto the calendar."));
}

TEST_F(SeasonPlanPushModelTest, GroupChoicesFollowTheChosenTeam)
{
    SeasonPlanPushModel sheet(store, plan.id);
    const auto texts = [&] {
        QStringList list;
        for (const auto& c : sheet.groupChoices())
            list << c.text;
        return list;
    };
    sheet.teamID = teamA.id;
    // The team's own groups and those without a team are offered, after the fixed first choice.
    EXPECT_EQ(texts(), QStringList({"Not mapped", "Sprint any", "Sprint A", "Distance A"}));
    sheet.teamID = teamB.id;
    EXPECT_EQ(texts(), QStringList({"Not mapped", "Sprint B", "Sprint any"}));
    sheet.teamID.reset();
    // With no team chosen nothing is filtered out: four groups and "Not mapped" make five.
    EXPECT_EQ(texts().size(), 5);
    sheet.setGroup(TrainingGroup::im, sprintOfB.id);
    // Choosing no group erases the mapping, so the map ends up empty.
    sheet.setGroup(TrainingGroup::im, std::nullopt);
    EXPECT_TRUE(sheet.groupMap.empty());
}

TEST_F(SeasonPlanPushModelTest, WarningCountsSeasonEntriesOfTheTeamOnThePlansDays)
{
    using S = PracticeCalendarEntry::Source;
    SeasonPlanPushModel sheet(store, plan.id);
    sheet.prefill();
    EXPECT_TRUE(sheet.warningText().isEmpty());
    // The plan's day starts at 9:00 and this entry at 17:00, so the match goes by calendar day and
    // not by time.
    addEntries({entry(local(2026, 3, 2, 17), teamA.id)});
    EXPECT_EQ(sheet.warningText(),
              QStringLiteral("1 earlier season-planner entry for this team on these dates will be replaced."));
    // Only the first two add to the count, giving 1 + 2 = 3, and the first of them falls on the
    // day off. The others fail on one point each: entered by hand, outside the plan's days,
    // another team, no team.
    addEntries({entry(local(2026, 3, 4), teamA.id), entry(local(2026, 3, 3), teamA.id),
                entry(local(2026, 3, 3), teamA.id, S::manual), entry(local(2026, 3, 5), teamA.id),
                entry(local(2026, 3, 3), teamB.id), entry(local(2026, 3, 3), std::nullopt)});
    EXPECT_EQ(sheet.warningText(),
              QStringLiteral("3 earlier season-planner entries for this team on these dates will be replaced."));
    sheet.teamID.reset();
    // No team does not mean every team: only the entry that itself has no team matches.
    EXPECT_EQ(sheet.replacedCount(), 1);
}

TEST_F(SeasonPlanPushModelTest, PushingTwiceLeavesOneSetAndOtherTeamsAlone)
{
    using S = PracticeCalendarEntry::Source;
    // Three entries on a planned day that a push for team A must leave in place.
    addEntries({entry(local(2026, 3, 3), teamB.id), entry(local(2026, 3, 3), std::nullopt),
                entry(local(2026, 3, 3), teamA.id, S::manual)});
    SeasonPlanPushModel sheet(store, plan.id);
    sheet.prefill();
    // Sprint and Distance mapped, IM left unmapped: three entries on the
    // split day, one on the whole-team day, none on the day off.
    EXPECT_EQ(sheet.push(), 4);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Push Season Plan"));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Season pushed"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("4 calendar entries written to Practice Calendar."));
    // The four entries just written are now the ones that a second push would replace.
    EXPECT_EQ(sheet.replacedCount(), 4);
    EXPECT_EQ(sheet.push(), 4);
    const auto& entries = store.db().practiceEntries;
    qsizetype seasonOfA = 0;
    for (const auto& e : entries)
        seasonOfA += (e.source == S::season && e.teamID == teamA.id) ? 1 : 0;
    EXPECT_EQ(seasonOfA, 4);
    // The three untouched entries plus four from the latest push; without replacement there would
    // be eleven.
    EXPECT_EQ(entries.size(), 7);
    // Entries stay sorted by date after a push. Equal dates are allowed, as the split day gives
    // several.
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].date, entries[i].date);
    const qsizetype steps = store.undoStack().size();
    // Takes back the second push alone, as each push is one undo step.
    store.undo();
    EXPECT_EQ(store.undoStack().size(), steps - 1);
    EXPECT_EQ(store.db().practiceEntries.size(), 7); // the first push's set
}

TEST_F(SeasonPlanPushModelTest, ToastCountsAndAGoneOrUnbuiltPlanWritesNothing)
{
    EXPECT_EQ(SeasonPlanPushModel::toastDetail(1), QStringLiteral("1 calendar entry written to Practice Calendar."));
    // Only a count of one takes the singular; zero is worded as a plural.
    EXPECT_EQ(SeasonPlanPushModel::toastDetail(0), QStringLiteral("0 calendar entries written to Practice Calendar."));
    // Lies on a day of the fixture's plan and has no team, like the unbuilt plan, so it shows
    // whether an empty push removes anything.
    addEntries({entry(local(2026, 3, 3), std::nullopt)});
    SeasonPlanRecord unbuilt;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.seasonPlans.push_back(unbuilt); }));
    // The first id belongs to no stored plan, the second to a plan without weeks.
    for (const QUuid& id : {QUuid::createUuid(), unbuilt.id}) {
        SeasonPlanPushModel sheet(store, id);
        sheet.prefill();
        EXPECT_EQ(sheet.push(), 0);
        // A push that writes no entries still records its undo step and shows its toast.
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Push Season Plan"));
        EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("0 calendar entries written to Practice Calendar."));
        EXPECT_EQ(store.db().practiceEntries.size(), 1);
    }
}

} // namespace
} // namespace season_plan_push_model_test
} // namespace qvl
