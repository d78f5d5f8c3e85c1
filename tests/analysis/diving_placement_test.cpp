// Placing the divers of one event and round: ranks from sheet totals, who is
// left unplaced, the points of a final with and without scoring settings,
// and the one undoable store edit.

#include "analysis/diving/diving_placement.h"
#include "model/team_database.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// Place and points start at 99, a value none of these tests expects as a result. If a stale value
// were carried over from the record, it would show at once.
SwimResult diver(double total, std::optional<QUuid> teamID = std::nullopt)
{
    SwimResult r;
    r.stroke = Stroke::diving;
    r.round = Round::final;
    r.divePointsTotal = total;
    r.teamID = teamID;
    r.place = 99;
    r.points = 99;
    return r;
}

QList<SwimResult> divers(std::initializer_list<double> totals)
{
    QList<SwimResult> out;
    for (double total : totals)
        out.append(diver(total));
    return out;
}

// The placements come back in the order of the group passed in, not by rank, so the expected
// vectors line up with the totals as written.
std::vector<qint64> placesOf(const std::vector<DiverPlacement>& placements)
{
    std::vector<qint64> out;
    for (const DiverPlacement& p : placements)
        out.push_back(p.place);
    return out;
}

std::vector<double> pointsOf(const std::vector<DiverPlacement>& placements)
{
    std::vector<double> out;
    for (const DiverPlacement& p : placements)
        out.push_back(p.points);
    return out;
}

TEST(DivingPlacement, RanksWithTiesWithinATolerance)
{
    struct Case {
        const char* name;
        QList<SwimResult> group;
        std::vector<qint64> places;
    };
    // In the second case the run starts at 10.0016. 10.0008 lies 0.0008 below it and shares first
    // place; 10.0 lies 0.0016 below and is third, although it is close to its neighbour. Without
    // the fixed start, a chain of small gaps could tie divers far apart.
    const Case cases[] = {
        {"within 0.001 share", divers({300.0004, 300.0, 290}), {1, 1, 3}},
        {"a run is measured from its first total", divers({10.0, 10.0008, 10.0016}), {3, 1, 1}},
        {"standard competition ranks", divers({300, 320.5, 290, 300}), {2, 1, 4, 2}},
        {"equal totals keep database order", divers({250, 250}), {1, 1}},
    };
    for (const Case& c : cases) {
        // The second argument says whether the round is a final. It is false here, so ranks are
        // given while all points stay 0.
        const auto placements = DivingPlacement::place(c.group, false, Meet(), std::nullopt);
        EXPECT_EQ(placesOf(placements), c.places) << c.name;
        EXPECT_EQ(pointsOf(placements), std::vector<double>(c.group.size(), 0.0)) << c.name;
    }
}

TEST(DivingPlacement, UnplacedDiversPushNobodyDown)
{
    // Four divers are left out: the exhibition, the dq, the ns and the one with a total of 0. The
    // remaining 280 and 270 take places 1 and 2 with 9 and 4 points, as if the others weren't
    // there.
    QList<SwimResult> group = divers({400, 300, 0, 280, 350, 270});
    group[0].isExhibition = true;  // best total, but exhibition
    group[1].status = ResultStatus::dq;
    group[4].status = ResultStatus::ns;
    const auto placements = DivingPlacement::place(group, true, Meet(), TeamType::college);
    // Place 0 stands for unplaced. Such divers still have an entry, so the result has one
    // placement per diver passed in.
    EXPECT_EQ(placesOf(placements), (std::vector<qint64>{0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(pointsOf(placements), (std::vector<double>{0, 0, 0, 9, 0, 4}));
    EXPECT_EQ(placements[3].id, group[3].id);
}

TEST(DivingPlacement, FinalPointsWithoutSettings)
{
    const QList<SwimResult> tie = divers({300, 300, 250});
    // Tied divers share the sum of the places they fill: (9 + 4) / 2 = 6.5 for the college table.
    // The next diver is third and gets the 3 points of that place.
    EXPECT_EQ(pointsOf(DivingPlacement::place(tie, true, Meet(), TeamType::college)),
              (std::vector<double>{6.5, 6.5, 3}));
    // The other types, and no type at all, use a table that begins 6, 4, 3, so the same tie is
    // worth (6 + 4) / 2 = 5.
    for (const std::optional<TeamType>& type : {std::optional<TeamType>(TeamType::highSchool),
                                                 std::optional<TeamType>(TeamType::masters),
                                                 std::optional<TeamType>()})
        EXPECT_EQ(pointsOf(DivingPlacement::place(tie, true, Meet(), type)), (std::vector<double>{5, 5, 3}));

    // A three-way tie is averaged and not rounded.
    const auto threeWay = DivingPlacement::place(divers({200, 200, 200}), true, Meet(), TeamType::college);
    // The three share 9 + 4 + 3 = 16 points. Rounding each share would change the sum that is paid
    // out.
    for (const DiverPlacement& p : threeWay)
        EXPECT_DOUBLE_EQ(p.points, 16.0 / 3.0);

    // The table pays five places; from the sixth on a diver is placed but gets 0.
    EXPECT_EQ(pointsOf(DivingPlacement::place(divers({70, 60, 50, 40, 30, 20, 10}), true, Meet(), TeamType::college)),
              (std::vector<double>{9, 4, 3, 2, 1, 0, 0}));
    // A tie across the end of the table shares what is left.
    EXPECT_EQ(pointsOf(DivingPlacement::place(divers({70, 60, 50, 40, 30, 20, 20}), true, Meet(), std::nullopt)),
              (std::vector<double>{6, 4, 3, 2, 1, 0, 0}));
}

TEST(DivingPlacement, FinalPointsFromTheScoringSettings)
{
    const QUuid lions = QUuid::createUuid();
    const QUuid otters = QUuid::createUuid();
    QList<SwimResult> group;
    // One team holds the first four places, one more than may score, and the other team's diver
    // comes last.
    for (double total : {300.0, 290.0, 280.0, 270.0})
        group.append(diver(total, lions));
    group.append(diver(260, otters));

    Meet meet;
    meet.scoring = MeetScoringSettings();
    meet.scoring->format = ScoringFormat::ncaaDual;
    // The fourth diver of the same team gets 0, and the points of fourth place, 2, pass to the
    // diver in fifth. The first place is worth 9 although the team type is high school, so the
    // meet's settings outrank the type.
    EXPECT_EQ(pointsOf(DivingPlacement::place(group, true, meet, TeamType::highSchool)),
              (std::vector<double>{9, 4, 3, 0, 2}));
    // The limit per team affects points only; the places still follow the totals.
    EXPECT_EQ(placesOf(DivingPlacement::place(group, true, meet, std::nullopt)),
              (std::vector<qint64>{1, 2, 3, 4, 5}));

    // Switched off, diving pays nothing. It must not fall back to the table used for meets without
    // settings, which would pay 9 for first place here.
    meet.scoring->scoreDiving = false;
    const auto notScored = DivingPlacement::place(group, true, meet, TeamType::college);
    EXPECT_EQ(placesOf(notScored), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(pointsOf(notScored), std::vector<double>(5, 0.0));

    // Only a final pays, whatever the settings.
    meet.scoring->scoreDiving = true;
    EXPECT_EQ(pointsOf(DivingPlacement::place(group, false, meet, TeamType::college)), std::vector<double>(5, 0.0));

    // Settings with an empty custom table: every place is worth 0.
    meet.scoring->format = ScoringFormat::custom;
    meet.scoring->customIndividual.clear();
    EXPECT_EQ(pointsOf(DivingPlacement::place(group, true, meet, TeamType::college)), std::vector<double>(5, 0.0));
}

TEST(DivingPlacement, StoreEditIsOneUndoStep)
{
    TeamDatabase db;
    Team college;
    // placeDivers isn't handed a team type, so the 6.5 points expected below depend on this team
    // in the database. With the high-school table the tie would be worth 5.
    college.teamType = TeamType::college;
    db.teams.append(college);
    Meet meet;
    db.meets.append(meet);
    const QList<SwimResult> group = divers({280, 300, 300});
    db.results = group;
    // This total would win, but its id isn't in the list that is passed on. The edit must pick
    // results by id and not by event or total.
    SwimResult otherRound = diver(500);
    otherRound.round = Round::prelim;
    db.results.append(otherRound);

    DatabaseStore store;
    ASSERT_TRUE(store.mutate(QStringLiteral("Set up"), [&db](TeamDatabase& d) { d = db; }));
    const TeamDatabase before = store.db();
    // The last id matches no result. It must be passed over without spoiling the placing of the
    // other three.
    const QList<QUuid> ids{group[0].id, group[1].id, group[2].id, QUuid::createUuid()};
    EXPECT_TRUE(DivingPlacement::placeDivers(store, ids, true, meet.id));

    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place Divers"));
    const auto& results = store.db().results;
    EXPECT_EQ(results[0].place, 3);
    EXPECT_EQ(results[0].points, 3);
    EXPECT_EQ(results[1].place, 1);
    EXPECT_EQ(results[1].points, 6.5);
    EXPECT_EQ(results[2].place, 1);
    EXPECT_EQ(results[2].points, 6.5);
    // Comparing the whole record shows that even its starting place and points of 99 are
    // untouched.
    EXPECT_EQ(results[3], otherRound);

    store.undo();
    EXPECT_EQ(store.db().results, before.results);
    // One undo restores all three divers and brings back the earlier action name, so the placing
    // was recorded as a single step.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set up"));

    // Ids that are gone change nothing but still make the edit.
    EXPECT_TRUE(DivingPlacement::placeDivers(store, {QUuid::createUuid()}, true, QUuid::createUuid()));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place Divers"));
    EXPECT_EQ(store.db().results, before.results);
}

// Two results under one id (a copied record): placing by id would give one of
// them both places and the other none, so nothing is placed and the divers
// are named.
TEST(DivingPlacement, ResultsSharingAnIdAreRefusedBeforePlacing)
{
    TeamDatabase db;
    Athlete first;
    first.firstName = QStringLiteral("Ada");
    first.lastName = QStringLiteral("Lane");
    Athlete second;
    second.firstName = QStringLiteral("Bea");
    second.lastName = QStringLiteral("Reed");
    db.athletes = {first, second};
    Meet meet;
    db.meets.append(meet);
    QList<SwimResult> group = divers({250, 300, 280});
    group[0].athleteID = first.id;
    group[1].athleteID = second.id;
    // Both ids are set before the group is copied into the database; a later change to the group
    // wouldn't reach db.results.
    group[1].id = group[0].id;
    db.results = group;
    // The shared id is listed once. The clash can therefore be found only by looking through the
    // results in the database, not by looking for duplicates in this list.
    const QList<QUuid> ids{group[0].id, group[2].id};
    // The id is returned once although two results carry it. The second call shows that a clash
    // elsewhere in the database doesn't matter when its id wasn't asked for.
    EXPECT_EQ(DivingPlacement::sharedResultIDs(db, ids), QList<QUuid>{group[0].id});
    EXPECT_TRUE(DivingPlacement::sharedResultIDs(db, {group[2].id}).isEmpty());

    TeamDatabase edited = db;
    // The refusal covers the whole group: the third diver has an id of his own and still isn't
    // placed, as ranks without the others would be wrong.
    EXPECT_FALSE(DivingPlacement::placeDivers(edited, ids, true, meet));
    EXPECT_EQ(edited.results, db.results);

    DatabaseStore store;
    ASSERT_TRUE(store.mutate(QStringLiteral("Set up"), [&db](TeamDatabase& d) { d = db; }));
    // An unchanged revision shows that the store made no edit at all, not even an empty one. This
    // differs from ids that are merely gone, where the edit is still recorded.
    const quint64 revision = store.revision();
    EXPECT_FALSE(DivingPlacement::placeDivers(store, ids, true, meet.id));
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set up"));
    // The message is optional, so its presence is checked before the lines below read through it.
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Divers not placed"));
    EXPECT_TRUE(store.lastMessage()->isError);
    // Both names are needed, because the id alone can't tell the user which two records clash.
    EXPECT_TRUE(store.lastMessage()->detail.contains(first.displayName()));
    EXPECT_TRUE(store.lastMessage()->detail.contains(second.displayName()));

    // Once the copy has its own id, every diver is placed.
    ASSERT_TRUE(store.mutate(QStringLiteral("Mend"), [](TeamDatabase& d) { d.results[1].id = QUuid::createUuid(); }));
    // The ids are read again from the store, since the mutation gave the second result a new one
    // that the earlier list doesn't contain.
    const QList<QUuid> mended{store.db().results[0].id, store.db().results[1].id, store.db().results[2].id};
    EXPECT_TRUE(DivingPlacement::placeDivers(store, mended, true, meet.id));
    // With separate ids, the totals 250, 300 and 280 rank as 3, 1 and 2.
    EXPECT_EQ(store.db().results[0].place, 3);
    EXPECT_EQ(store.db().results[1].place, 1);
    EXPECT_EQ(store.db().results[2].place, 2);
}

} // namespace
