// The practice calendar's list operations: order, upsert, day ranges, copies
// and clearing.

#include "model/practice_calendar.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace practice_calendar_test {
namespace {

// A local wall-clock time as a UTC QDateTime. Calendar days are local days, so the tests build
// input and expected values alike through this helper instead of assuming an offset from UTC.
// Without an hour it is local midnight, the form in which upserted and copied entries are stored.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toUTC();
}

// The date is taken as given, time of day included; moving it to midnight is left to the operation
// under test.
PracticeCalendarEntry entry(const QDateTime& date, const char* title, std::optional<QUuid> team = std::nullopt)
{
    PracticeCalendarEntry e;
    e.date = date;
    e.title = QString::fromUtf8(title);
    e.teamID = team;
    return e;
}

QStringList titles(const QList<PracticeCalendarEntry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.title;
    return out;
}

TEST(PracticeCalendarUpsertTest, DayStartsOrderAndReplacement)
{
    QList<PracticeCalendarEntry> list;
    sortPracticeCalendarEntriesByDate(list);
    EXPECT_TRUE(list.isEmpty());

    // An upsert moves the date to the start of its local day, so 23:30 on March 4 is stored as
    // midnight of March 4.
    upsertPracticeCalendarEntry(entry(local(2025, 3, 4, 23, 30), "PM"), list);
    EXPECT_EQ(list[0].date, local(2025, 3, 4));
    PracticeCalendarEntry am = entry(local(2025, 3, 4, 6), "AM");
    am.session = DaySession::am;
    upsertPracticeCalendarEntry(am, list);
    upsertPracticeCalendarEntry(entry(local(2025, 3, 3, 12), "Monday"), list);
    // Only the day decides the order. The two entries of March 4 stay as they were added, though
    // the second had the earlier hour and the am session.
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("Monday"), QStringLiteral("PM"), QStringLiteral("AM")}));

    // Replacing keeps the length and createdAt; a move to a later day puts
    // the entry before the ones already there.
    PracticeCalendarEntry moved = list[0];
    // The copy keeps the id of the Monday entry, and by that id the upsert replaces it, so the
    // size stays 3 instead of growing to 4. All three entries now share March 4.
    moved.date = local(2025, 3, 4, 9);
    moved.createdAt = local(2020, 1, 1);
    upsertPracticeCalendarEntry(moved, list);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("Monday"), QStringLiteral("PM"), QStringLiteral("AM")}));
    EXPECT_EQ(list.size(), 3);
    // The createdAt kept is the one passed in, not that of the entry it replaces.
    EXPECT_EQ(list[0].createdAt, local(2020, 1, 1));
    EXPECT_GT(list[0].updatedAt, local(2024, 1, 1));
}

TEST(MatchingPracticeDaysTest, WeekdaysInRange)
{
    // Weekdays run from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where 1 is
    // Monday. March 2, 2025 is a Sunday, so 2, 4 and 6 pick March 3, 5 and 7. Both ends count as
    // whole days, whatever their time of day.
    const auto days = matchingPracticeDays(local(2025, 3, 2, 15), local(2025, 3, 8, 1), {2, 4, 6});
    EXPECT_EQ(days, (QList<QDateTime>{local(2025, 3, 3), local(2025, 3, 5), local(2025, 3, 7)}));
    // The start is an hour after the end, yet both lie on the same Tuesday (3), so the day counts:
    // only dates are compared.
    EXPECT_EQ(matchingPracticeDays(local(2025, 3, 4, 9), local(2025, 3, 4, 8), {3}), QList<QDateTime>{local(2025, 3, 4)});
    EXPECT_TRUE(matchingPracticeDays(local(2025, 3, 4, 9), local(2025, 3, 4, 8), {2}).isEmpty());
    // A range whose last day comes before its first is empty. The bounds are not swapped here, in
    // contrast to clearPracticeCalendarEntries.
    EXPECT_TRUE(matchingPracticeDays(local(2025, 3, 8), local(2025, 3, 2), {1, 2, 3, 4, 5, 6, 7}).isEmpty());
    EXPECT_TRUE(matchingPracticeDays(local(2025, 3, 2), local(2025, 3, 8), {}).isEmpty());
    // Weeks with a daylight-saving change keep every day at its midnight.
    for (const QDate start : {QDate(2025, 3, 8), QDate(2025, 11, 1)}) {
        // The ranges cross March 9 and November 2, when most of the United States changes its
        // clocks in 2025. Stepping by 24 hours from midnight would land there at 01:00 or 23:00,
        // so the walk has to go by calendar date.
        const auto all = matchingPracticeDays(local(start.year(), start.month(), start.day(), 12),
                                              local(start.year(), start.month(), start.day() + 3, 12), {1, 2, 3, 4, 5, 6, 7});
        ASSERT_EQ(all.size(), 4);
        for (qsizetype i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].toLocalTime().time(), QTime(0, 0));
            EXPECT_EQ(all[i].toLocalTime().date(), start.addDays(i));
        }
    }
    // The last day the calendar can form ends the walk.
    EXPECT_EQ(matchingPracticeDays(local(9999, 12, 30), local(9999, 12, 31, 12), {1, 2, 3, 4, 5, 6, 7}).size(), 2);
}

TEST(AddPracticeCalendarEntriesTest, CopiesOnEachDay)
{
    QList<PracticeCalendarEntry> list{entry(local(2025, 3, 5), "Existing")};
    PracticeCalendarEntry templateEntry = entry(local(2024, 1, 1, 7), "Copy", QUuid::createUuid());
    templateEntry.body = QStringLiteral("400 free");
    templateEntry.leaveTimeBlocks = {QStringLiteral("A")};
    templateEntry.session = DaySession::am;
    templateEntry.source = PracticeCalendarEntry::Source::season;
    templateEntry.createdAt = local(2020, 1, 1);
    // March 5 is given twice, at different hours, and gets two copies: days are not merged. The
    // copies follow the entry already on that day, so the list runs Copy on March 3, then
    // Existing, Copy, Copy on March 5. The template's own date in 2024 is not used.
    addPracticeCalendarEntries(templateEntry, {local(2025, 3, 5, 18), local(2025, 3, 3, 18), local(2025, 3, 5, 9)}, list);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("Copy"), QStringLiteral("Existing"), QStringLiteral("Copy"),
                                         QStringLiteral("Copy")}));
    // Each copy needs an id of its own, because upserts find the entry to replace by id. Four
    // distinct ids, none of them the template's, show this.
    std::set<QUuid> ids;
    for (const auto& e : list) {
        ids.insert(e.id);
        EXPECT_EQ(e.date.toLocalTime().time(), QTime(0, 0));
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_FALSE(ids.count(templateEntry.id));
    // Index 2 is the first copy on March 5, right after Existing. Content, team, session and
    // source come from the template, while createdAt is set anew.
    EXPECT_EQ(list[2].body, templateEntry.body);
    EXPECT_EQ(list[2].teamID, templateEntry.teamID);
    EXPECT_EQ(list[2].session, DaySession::am);
    EXPECT_EQ(list[2].source, PracticeCalendarEntry::Source::season);
    EXPECT_EQ(list[2].leaveTimeBlocks, templateEntry.leaveTimeBlocks);
    EXPECT_NE(list[2].createdAt, templateEntry.createdAt);
}

TEST(ClearPracticeCalendarEntriesTest, RangeAndTeam)
{
    const QUuid team = QUuid::createUuid();
    // The entries sit around the edges of the range: 23:00 on the day before must survive and
    // 23:59 on the last day must go. They keep their times of day, since no upsert has run.
    const QList<PracticeCalendarEntry> start{
        entry(local(2025, 3, 2, 23), "before"),  entry(local(2025, 3, 3), "first", team),
        entry(local(2025, 3, 4), "no team"),     entry(local(2025, 3, 5, 23, 59), "late last", team),
        entry(local(2025, 3, 4), "other team", QUuid::createUuid()), entry(local(2025, 3, 6), "after", team),
    };
    auto list = start;
    // The bounds come in reverse order and with times of day, and still clear March 3 to 5 in
    // full. Passing no team means entries of every team, not just those without one.
    clearPracticeCalendarEntries(local(2025, 3, 5, 8), local(2025, 3, 3, 20), std::nullopt, list);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    // The call edits the list in place, so the second case starts again from the full one.
    list = start;
    // With a team given, entries of another team or of none stay even inside the range, in their
    // old order.
    clearPracticeCalendarEntries(local(2025, 3, 3), local(2025, 3, 5), team, list);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("before"), QStringLiteral("no team"), QStringLiteral("other team"),
                                         QStringLiteral("after")}));
}

TEST(PracticePoolSetupTest, FacilitySetupOrDefaultPool)
{
    TeamDatabase db;
    // A database without a facility setup still gives a pool with lanes, so callers get a value
    // either way.
    const PoolSetup fallback = practicePoolSetup(db);
    EXPECT_EQ(fallback.totalLanes, 6);
    EXPECT_EQ(fallback.defaultSwimmerCount, 24);
    EXPECT_TRUE(fallback.laneAssignments.empty());

    FacilitySetup setup;
    setup.totalLanes = 8;
    setup.defaultSwimmerCount = 30;
    setup.facilityName = QStringLiteral("North Pool");
    // Out of order on purpose: sorting by lane would give 2, 5, 7 and fail the comparison below.
    for (qint64 lane : {5, 2, 7}) {
        LaneAssignment a;
        a.laneNumber = lane;
        setup.laneAssignments.push_back(a);
    }
    db.facilitySetup = setup;
    const PoolSetup pool = practicePoolSetup(db);
    EXPECT_EQ(pool.totalLanes, 8);
    EXPECT_EQ(pool.defaultSwimmerCount, 30);
    EXPECT_EQ(pool.laneAssignments, setup.laneAssignments); // stored order, not by lane
}

// Builds a stored template from pairs of reps and distance. A yard bound of 0 means not set, and
// the conversion then works one out.
SetTemplateRecord setTemplate(const char* name, std::vector<std::pair<qint64, qint64>> lines, qint64 minYards,
                              qint64 maxYards)
{
    SetTemplateRecord r;
    r.name = QString::fromUtf8(name);
    for (const auto& [reps, distance] : lines) {
        SetLineRecord line;
        line.reps = reps;
        line.distance = distance;
        r.lines.push_back(line);
    }
    r.minYards = minYards;
    r.maxYards = maxYards;
    return r;
}

TEST(CustomMainSetTemplatesTest, StoredOrderAndYardBounds)
{
    TeamDatabase db;
    EXPECT_TRUE(customMainSetTemplates(db).empty());

    struct Case {
        SetTemplateRecord record;
        qint64 min;
        qint64 max;
    };
    // A missing bound comes from the set's total: half for the minimum, but at least 100, and
    // double for the maximum. Zeta totals 4 x 100 = 400, giving 200 and 800. Alpha totals 100, and
    // its half, 50, is raised to 100. The maximum may not fall below the minimum, so the empty Mid
    // gets 100 for both and Crossed has its 1500 lifted to 2000.
    const Case cases[] = {
        {setTemplate("Zeta", {{4, 100}}, 0, 0), 200, 800},
        {setTemplate("Alpha", {{2, 50}}, 0, 0), 100, 200},
        {setTemplate("Mid", {}, 0, 0), 100, 100},
        {setTemplate("Open low", {{10, 100}}, 0, 1500), 500, 1500},
        {setTemplate("Crossed", {{10, 100}}, 2000, 1500), 2000, 2000},
    };
    for (const Case& c : cases)
        db.setTemplates.append(c.record);
    const std::vector<MainSetTemplate> templates = customMainSetTemplates(db);
    // Fatal on failure, because the loop indexes both lists by the same position. Results follow
    // stored order, Zeta before Alpha, not the names.
    ASSERT_EQ(templates.size(), std::size(cases));
    for (size_t i = 0; i < templates.size(); ++i) {
        SCOPED_TRACE(cases[i].record.name.toStdString());
        EXPECT_EQ(templates[i].name, cases[i].record.name);
        EXPECT_EQ(templates[i].recordID, cases[i].record.id);
        EXPECT_EQ(templates[i].minYards, cases[i].min);
        EXPECT_EQ(templates[i].maxYards, cases[i].max);
    }
}

TEST(CustomMainSetTemplatesTest, FocusesZonesAndHugeSets)
{
    TeamDatabase db;
    SetTemplateRecord unknown = setTemplate("Odd", {{4, 100}}, 0, 0);
    unknown.focuses = {QStringLiteral("sprint"), QStringLiteral("Long")}; // case matters
    unknown.zones = QStringList{QStringLiteral("EN-3"), QStringLiteral("EN-9")};
    SetTemplateRecord noZones = unknown;
    noZones.zones = QStringList{QStringLiteral("en-3")};
    SetTemplateRecord emptyZones = unknown;
    emptyZones.zones = QStringList{};
    SetTemplateRecord absentZones = unknown;
    absentZones.zones.reset();
    // Reps and distance arrive from documents and sync unchecked: the
    // totals stop at the end of the range instead of overflowing.
    SetTemplateRecord huge = setTemplate("Huge", {{qint64(1) << 40, qint64(1) << 40}}, 0, 0);
    // Reps times distance is already 2^80, far past the qint64 limit of 2^63 - 1, and the rounds
    // multiply it again.
    huge.rounds = qint64(1) << 40;
    db.setTemplates = {unknown, noZones, emptyZones, absentZones, huge};

    const std::vector<MainSetTemplate> t = customMainSetTemplates(db);
    ASSERT_EQ(t.size(), 5u);
    // Neither focus name is recognised, and the fallback is the automatic focus, not an empty set.
    EXPECT_EQ(t[0].focuses, std::set<PracticeFocus>{PracticeFocus::auto_});
    // The known EN-3 is kept and the unknown EN-9 dropped; one unknown zone does not discard the
    // rest.
    EXPECT_EQ(t[0].zones, std::optional<std::set<EnergyZone>>(std::set<EnergyZone>{EnergyZone::en3}));
    // No recognised zone, an empty list and an absent list all end as no value rather than as an
    // empty set.
    EXPECT_FALSE(t[1].zones.has_value());
    EXPECT_FALSE(t[2].zones.has_value());
    EXPECT_FALSE(t[3].zones.has_value());
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(t[4].base.totalYards(), max);
    // Half of the capped total fits, but doubling it would overflow, so the maximum stops at the
    // limit as well.
    EXPECT_EQ(t[4].minYards, max / 2);
    EXPECT_EQ(t[4].maxYards, max);
}

TEST(PracticeTeamNameTest, NameCodeOrEmpty)
{
    TeamDatabase db;
    Team named;
    named.code = QStringLiteral("AQ");
    named.name = QStringLiteral("Aquatics");
    Team codeOnly;
    codeOnly.code = QStringLiteral("BB");
    Team blankName;
    blankName.code = QStringLiteral("CC");
    blankName.name = QStringLiteral("  ");
    db.teams = {named, codeOnly, blankName};
    // The code stands in only for a name that was not set; a name of two spaces is returned as it
    // is. No id, or an id that matches no team, gives an empty string.
    EXPECT_EQ(practiceTeamName(db, named.id), QStringLiteral("Aquatics"));
    EXPECT_EQ(practiceTeamName(db, codeOnly.id), QStringLiteral("BB"));
    EXPECT_EQ(practiceTeamName(db, blankName.id), QStringLiteral("  "));
    EXPECT_EQ(practiceTeamName(db, std::nullopt), QString());
    EXPECT_EQ(practiceTeamName(db, QUuid::createUuid()), QString());
}

TEST(PracticeTeamScopeTest, MatchesByTeam)
{
    const QUuid team = QUuid::createUuid();
    PracticeCalendarEntry withTeam;
    withTeam.teamID = team;
    PracticeCalendarEntry otherTeam;
    otherTeam.teamID = QUuid::createUuid();
    // An entry without a team id belongs to all() and unassigned(), but to no particular team.
    const PracticeCalendarEntry noTeam;
    EXPECT_TRUE(PracticeTeamScope::all().matches(withTeam));
    EXPECT_TRUE(PracticeTeamScope::all().matches(noTeam));
    EXPECT_FALSE(PracticeTeamScope::unassigned().matches(withTeam));
    EXPECT_TRUE(PracticeTeamScope::unassigned().matches(noTeam));
    EXPECT_TRUE(PracticeTeamScope::team(team).matches(withTeam));
    EXPECT_FALSE(PracticeTeamScope::team(team).matches(otherTeam));
    EXPECT_FALSE(PracticeTeamScope::team(team).matches(noTeam));
}

} // namespace
} // namespace practice_calendar_test
} // namespace qvl
