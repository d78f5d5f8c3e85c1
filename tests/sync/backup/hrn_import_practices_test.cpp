// The backup import's practice calendar and practice groups.

#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

namespace qvl {
namespace hrn_import_practices_test {

using namespace backup_test;

// Both tests start from this small database. Athletes 10 and 11 are on team 1, 12 is on team 2 and
// 13 has no team, so a choice of athletes decides whether a group has one team, several or none to
// take from them.
TeamDatabase database()
{
    TeamDatabase db;
    Team lions = team(1, QStringLiteral("LIO"));
    // Without a name the team can only be shown by its code, which is what the snapshot check on
    // the first calendar entry relies on.
    lions.name = QString();
    db.teams = {lions, team(2, QStringLiteral("SHK"))};
    db.athletes = {athlete(10, QStringLiteral("Anna"), QStringLiteral("Lee"), uuid(1)),
                   athlete(11, QStringLiteral("Bea"), QStringLiteral("Moss"), uuid(1)),
                   athlete(12, QStringLiteral("Cy"), QStringLiteral("Ng"), uuid(2)),
                   athlete(13, QStringLiteral("Di"), QStringLiteral("Oz"), std::nullopt)};
    return db;
}

// The entry has no team name snapshot, so the import has to supply one. Its group 900 is not in
// any database here.
PracticeCalendarEntry practice(int n, std::optional<int> team)
{
    PracticeCalendarEntry p;
    p.id = uuid(n);
    if (team)
        p.teamID = uuid(*team);
    p.title = QStringLiteral("Practice %1").arg(n);
    p.groupID = uuid(900);
    return p;
}

// The athlete and team numbers become IDs through uuid(). They may be numbers the database lacks,
// such as 610, which stands for a backup's own ID.
PracticeGroup group(int n, const QString& name, std::vector<int> athletes, std::optional<int> team = std::nullopt)
{
    PracticeGroup g;
    g.id = uuid(n);
    g.name = name;
    for (const int a : athletes)
        g.athleteIDs.push_back(uuid(a));
    if (team)
        g.teamID = uuid(*team);
    return g;
}

TEST(HRNImportPractices, CalendarEntries)
{
    TeamDatabase db = database();
    HRNImportContext context;
    context.teamMap.insert(uuid(501), uuid(2)); // the backup's ID of SHK
    context.skippedTeams.insert(uuid(4));
    ImportReport report;
    PracticeCalendarEntry lions = practice(30, 1);
    PracticeCalendarEntry mapped = practice(31, 501);
    mapped.teamNameSnapshot = QStringLiteral("Sharks (phone)");
    // The five entries cover a team known by its own ID, one known through teamMap (501 to 2), an
    // unknown one (77), a skipped one (4) and no team at all.
    const std::vector<PracticeCalendarEntry> entries{lions, mapped, practice(32, 77), practice(33, 4),
                                                     practice(34, std::nullopt)};
    importHRNPracticeEntries(entries, db, context, report);
    // Five entries less the one of skipped team 4.
    ASSERT_EQ(db.practiceEntries.size(), 4);
    EXPECT_EQ(db.practiceEntries.at(0).teamID, uuid(1));
    EXPECT_EQ(db.practiceEntries.at(0).teamNameSnapshot, QStringLiteral("LIO")); // the code: no name
    // The group ID is kept although no group 900 is stored.
    EXPECT_EQ(db.practiceEntries.at(0).groupID, uuid(900));
    EXPECT_EQ(db.practiceEntries.at(1).teamID, uuid(2));
    // A snapshot that came with the entry wins over the name or code of the local team.
    EXPECT_EQ(db.practiceEntries.at(1).teamNameSnapshot, QStringLiteral("Sharks (phone)"));
    // An unknown team does not cost the entry its place: it comes in without a team and with an
    // empty snapshot.
    EXPECT_FALSE(db.practiceEntries.at(2).teamID.has_value());
    EXPECT_EQ(db.practiceEntries.at(2).teamNameSnapshot, QString());
    // Entry 34 directly after 32 shows that 33, of the skipped team, was the one left out.
    EXPECT_EQ(db.practiceEntries.at(3).id, uuid(34));
    EXPECT_EQ(context.practicesAdded, 4);
    EXPECT_EQ(report.duplicatesSkipped, 0);

    ImportReport again;
    // The context is shared with the first run, so practicesAdded must stay at 4 rather than reach
    // 8. The entry of the skipped team is not counted as a duplicate, hence 4 and not 5.
    importHRNPracticeEntries(entries, db, context, again);
    EXPECT_EQ(db.practiceEntries.size(), 4);
    EXPECT_EQ(again.duplicatesSkipped, 4);
    EXPECT_EQ(context.practicesAdded, 4);
}

TEST(HRNImportPractices, Groups)
{
    TeamDatabase db = database();
    PracticeGroup stored = group(40, QStringLiteral("Seniors"), {10});
    db.practiceGroups = {stored};
    HRNImportContext context;
    context.athleteMap.insert(uuid(610), uuid(11)); // the backup's ID of Bea
    context.teamMap.insert(uuid(501), uuid(2));
    context.skippedTeams.insert(uuid(4));

    // This group has another ID than the stored one and matches it by name, ignoring case. Athlete
    // 10 is already there, 610 translates to 11 and 99 is unknown, so the merged list is 10, 11.
    PracticeGroup byName = group(41, QStringLiteral("SENIORS"), {10, 610, 99});
    byName.splitDays = {DayOfWeek::monday};
    // Each row pairs a group with the team and athletes expected after the import. Athlete 13 has
    // no team and does not stop 10 and 11 from giving their group team 1, while 10 and 12 are on
    // different teams and give none.
    const struct {
        const char* what;
        PracticeGroup group;
        std::optional<QUuid> team;
        std::vector<QUuid> athletes;
    } added[] = {
        {"one team of its athletes", group(42, QStringLiteral("Age group"), {10, 610, 13}), uuid(1),
         {uuid(10), uuid(11), uuid(13)}},
        {"two teams", group(43, QStringLiteral("Mixed"), {10, 12}), std::nullopt, {uuid(10), uuid(12)}},
        {"no athletes translated", group(44, QStringLiteral("Empty"), {98}), std::nullopt, {}},
        {"the backup's team translated", group(45, QStringLiteral("Sharks"), {10}, 501), uuid(2), {uuid(10)}},
        {"an unknown team: its athletes'", group(46, QStringLiteral("Strays"), {12}, 77), uuid(2), {uuid(12)}},
    };
    std::vector<PracticeGroup> groups{byName};
    for (const auto& c : added)
        groups.push_back(c.group);
    // Athlete 10 is on team 1, yet the group must not come in, because its own team 4 was skipped.
    groups.push_back(group(47, QStringLiteral("Filtered"), {10}, 4));
    importHRNPracticeGroups(groups, db, context);

    ASSERT_EQ(db.practiceGroups.size(), qsizetype(std::size(added)) + 1);
    // The stored group keeps its ID and the spelling of its name, and gains the new athlete and
    // the split day.
    const PracticeGroup& merged = db.practiceGroups.at(0);
    EXPECT_EQ(merged.id, uuid(40));
    EXPECT_EQ(merged.name, QStringLiteral("Seniors"));
    EXPECT_EQ(merged.athleteIDs, (std::vector<QUuid>{uuid(10), uuid(11)}));
    EXPECT_EQ(merged.splitDays, (std::set<DayOfWeek>{DayOfWeek::monday}));
    // The merged group holds index 0, so row i of the table is found at i + 1.
    for (size_t i = 0; i < std::size(added); ++i) {
        SCOPED_TRACE(added[i].what);
        const PracticeGroup& g = db.practiceGroups.at(qsizetype(i) + 1);
        EXPECT_EQ(g.id, added[i].group.id);
        EXPECT_EQ(g.teamID, added[i].team);
        EXPECT_EQ(g.athleteIDs, added[i].athletes);
    }
    EXPECT_EQ(context.groupsAdded, qint64(std::size(added)));

    // Again: every group is found by its ID and nothing is added.
    const TeamDatabase before = db;
    importHRNPracticeGroups(groups, db, context);
    // Comparing whole groups also catches a second merge that repeats athlete 11 or alters the
    // split days.
    EXPECT_EQ(db.practiceGroups, before.practiceGroups);
}

} // namespace hrn_import_practices_test
} // namespace qvl
