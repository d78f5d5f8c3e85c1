/*
 * Runs athlete and team merges through DatabaseStore and the edits functions, checking that each
 * is a single undo step. One test loads a small club, merges, compares the summary and the data,
 * and undoes before the next merge. That undo matters, because the ids and expected counts of each
 * later step rest on the club being back as it was loaded.
 */
#include "merge/athlete_merge.h"
#include "merge/merge_comparison.h"
#include "merge/duplicate_athlete_finder.h"
#include "merge/team_merge.h"
#include "store/database_store.h"
#include "store/edits/store_edits.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::makeAthlete;
using test::makeTeam;

// A small club with two copies of one swimmer and two records of one team.
TeamDatabase clubWithDuplicates()
{
    TeamDatabase db;
    Team kept = makeTeam(QStringLiteral("SHK"), QStringLiteral("Sharks"));
    Team away = makeTeam(QStringLiteral("shk2"), QStringLiteral("Sharks 2"));
    db.teams = {kept, away};
    Athlete sam = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    sam.teamID = kept.id;
    Athlete samantha = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Samantha"));
    samantha.teamID = away.id;
    Athlete other = makeAthlete(QStringLiteral("Park"), QStringLiteral("Ada"));
    db.athletes = {sam, samantha, other};
    Meet meet;
    // The host code differs from the away team's "shk2" in case, so the team merge rewrites it
    // only if codes are matched without regard to case.
    meet.hostTeamCode = QStringLiteral("SHK2");
    db.meets = {meet};
    // Both swims have the same meet, stroke, distance and time and differ in the athlete. They
    // become duplicates once the two athletes are one.
    SwimResult swim = test::makeSwim(samantha.id, meet.id, Stroke::free, 50, 27.5);
    SwimResult copy = test::makeSwim(sam.id, meet.id, Stroke::free, 50, 27.5);
    db.results = {swim, copy};
    AttendanceSessionEntry session;
    session.teamID = away.id;
    AttendanceMark mark;
    mark.athleteID = samantha.id;
    session.records = {mark};
    db.attendanceSessions = {session};
    return db;
}

// The open database's document, but for the moment of its last change, which
// undo stamps anew.
QByteArray contentOf(TeamDatabase db)
{
    // The database is passed by value, so the stamp changes a copy and leaves the store's own data
    // alone.
    db.updatedAt = test::mergeNow();
    return test::documentOf(db);
}

TEST(MergeThroughTheStore, EachMergeIsOneEditThatUndoGivesBackEqual)
{
    DatabaseStore store;
    EXPECT_TRUE(store.mutate(QStringLiteral("Load"), [](TeamDatabase& db) { db = clubWithDuplicates(); }));
    // Copied after the load, so it holds the ids of the records in the store. They stay usable
    // after each undo.
    const TeamDatabase before = store.db();
    const QUuid sam = before.athletes.at(0).id;
    const QUuid samantha = before.athletes.at(1).id;

    const auto athletes = edits::mergeAthletes(store, AthleteMergePlan{sam, {sam, samantha}, {}}.storePlan());
    ASSERT_TRUE(athletes.has_value());
    // The headline counts the survivor too, so one athlete merged into another reads as 2. Three
    // athletes become two, and the two equal swims become one.
    EXPECT_EQ(athletes->headline, QStringLiteral("Merged 2 athletes into Lee, Sam."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge Athletes"));
    EXPECT_EQ(store.db().athletes.size(), 2);
    EXPECT_EQ(store.db().results.size(), 1);
    store.undo();
    EXPECT_EQ(contentOf(store.db()), contentOf(before));

    const QUuid keptTeam = before.teams.at(0).id;
    const auto teams =
        edits::mergeTeams(store, TeamMergePlan{keptTeam, {keptTeam, before.teams.at(1).id}, {}}.storePlan());
    ASSERT_TRUE(teams.has_value());
    EXPECT_EQ(teams->countLines(), (QStringList{QStringLiteral("1 athlete moved"),
                                                QStringLiteral("1 attendance session moved"),
                                                QStringLiteral("1 team code updated in records / meets")}));
    EXPECT_EQ(store.db().meets.at(0).hostTeamCode, QStringLiteral("SHK"));
    store.undo();
    EXPECT_EQ(contentOf(store.db()), contentOf(before));

    // The finder's groups, turned into suggested plans, merge all at once.
    QList<StoreMergePlan> plans;
    // Worked out after the undo, so the activity counts describe both copies as they stand before
    // this merge.
    const AthleteActivityMap activity = athleteActivityByID(store.db());
    for (const DuplicateAthleteGroup& group : findDuplicateAthletes(store.db())) {
        // A group may give no plan, so the result is tested before use. Park, Ada belongs to no
        // group, which leaves one plan.
        if (const auto plan = AthleteMergePlan::suggested(group.athleteIDs, store.db(), activity))
            plans.append(plan->storePlan());
    }
    ASSERT_EQ(plans.size(), 1);
    const auto all = edits::mergeDuplicateAthletes(store, plans);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->headline, QStringLiteral("Merged 1 group of duplicate athletes."));
    // The attendance mark is Samantha's, so its move shows that the suggested survivor is Sam.
    // Samantha's swim counts as moved, and the pair it then forms with Sam's counts as one
    // duplicate removed.
    EXPECT_EQ(all->countLines(), (QStringList{QStringLiteral("1 swim moved"),
                                              QStringLiteral("1 duplicate swim removed"),
                                              QStringLiteral("1 attendance mark moved")}));
    store.undo();
    EXPECT_EQ(contentOf(store.db()), contentOf(before));
}

} // namespace
} // namespace qvl
