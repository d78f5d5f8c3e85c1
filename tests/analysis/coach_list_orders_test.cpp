/*
 * Checks the orders in which teams, swims, meets, splits and NCAA qualifiers are listed. Small
 * helpers build records with just the fields a sort reads, plus a name or label that shows
 * afterwards which record went where. Much of the data holds ties, because equal records have to
 * keep the order they came in. Sorting by race number is run on the newest-first list, so its ties
 * depend on that earlier sort.
 */
#include "analysis/tools/coach_list_orders.h"
#include "model/team.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimeZone>

namespace qvl {
namespace coach_list_orders_test {
namespace {

// Wraps each code in an otherwise default Team, sorts in place and reads the codes back, so the
// cases can be written as plain string lists.
QStringList codesAfterSort(const QStringList& codes)
{
    std::vector<Team> teams;
    for (const QString& code : codes) {
        Team team;
        team.code = code;
        teams.push_back(team);
    }
    sortTeamsByCode(teams);
    QStringList out;
    for (const Team& team : teams)
        out << team.code;
    return out;
}

// The label plays no part in the expected orders. It tells apart swims that share a race number or
// a date.
StopwatchSwim swim(qint64 race, const QDateTime& date, const QString& label = {})
{
    StopwatchSwim s;
    s.raceNumber = race;
    s.date = date;
    s.label = label;
    return s;
}

QStringList labels(const QList<StopwatchSwim>& swims)
{
    QStringList out;
    for (const StopwatchSwim& s : swims)
        out << s.label;
    return out;
}

// Fixed in UTC, so the offsets added below do not depend on the time zone or clock changes of the
// machine.
const QDateTime kDay(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);

TEST(CoachListOrders, TeamCodesCompareAsComposedCodePoints)
{
    const QString decomposed = QStringLiteral("e\u0301");
    const QString precomposed = QStringLiteral("\u00E9");
    // Codes compare by code point, not by language or number: "A" (U+0041) and "B" come before "a"
    // (U+0061), and "10" comes before "9" because "1" is below "9".
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"b", "A", "a", "B"}, {"A", "B", "a", "b"}},
        {{"9", "10"}, {"10", "9"}},
        {{"x", ""}, {"", "x"}},
        {{}, {}},
        // Outside the basic plane: UTF-16 units would put the surrogate
        // pair of U+1F600 before U+FF21.
        {{QStringLiteral("\U0001F600"), QStringLiteral("\uFF21")}, {QStringLiteral("\uFF21"), QStringLiteral("\U0001F600")}},
        // Canonically equal codes are equal, so they keep their order.
        {{decomposed, precomposed}, {decomposed, precomposed}},
        {{precomposed, decomposed}, {precomposed, decomposed}},
        // Unnormalized, "e" + U+0301 would sort before "f"; composed it is
        // the precomposed letter, which sorts after it.
        {{precomposed, QStringLiteral("f"), decomposed}, {QStringLiteral("f"), precomposed, decomposed}},
    };
    // QString equality does not normalize, so the two spellings of the accented letter stay
    // distinct here. That makes their order visible, and it also shows that sorting leaves the
    // stored codes unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(codesAfterSort(c.in), c.out) << c.in.join(QLatin1Char(',')).toStdString();
}

TEST(CoachListOrders, EqualTeamCodesKeepStoredOrder)
{
    std::vector<Team> teams(3);
    teams[0].code = "B";
    teams[0].name = "first B";
    teams[1].code = "A";
    teams[2].code = "B";
    teams[2].name = "second B";
    sortTeamsByCode(teams);
    // "A" moves to the front, which puts the two B teams at indexes 1 and 2, still in stored
    // order.
    EXPECT_EQ(teams[1].name, "first B");
    EXPECT_EQ(teams[2].name, "second B");
}

TEST(CoachListOrders, SwimsNewestFirstThenCopyByRaceNumber)
{
    // Stored neither by date nor by race number. Two swims share kDay exactly, and two share race
    // number 2.
    const QList<StopwatchSwim> stored{swim(2, kDay.addSecs(-60), "older 2"), swim(1, kDay, "1 tie a"),
                                      swim(2, kDay.addSecs(60), "newer 2"), swim(5, kDay, "5 tie b")};
    const QList<StopwatchSwim> newest = sortedPastSwims(stored);
    EXPECT_EQ(labels(newest), QStringList({"newer 2", "1 tie a", "5 tie b", "older 2"}));
    // Race number 2 occurs twice, and "newer 2" leads because the input is already newest first.
    // Sorting the stored list instead would put "older 2" ahead.
    EXPECT_EQ(labels(swimsByRaceNumber(newest)), QStringList({"1 tie a", "newer 2", "older 2", "5 tie b"}));
    EXPECT_TRUE(sortedPastSwims({}).isEmpty());
}

TEST(CoachListOrders, MeetsNewestStartFirstTiesInStoredOrder)
{
    SharedList<Meet> meets;
    const auto add = [&](const QString& name, const QDateTime& start) {
        Meet m;
        m.name = name;
        m.startDate = start;
        meets.append(m);
    };
    add("morning", kDay);
    add("same instant 1", kDay.addDays(-3));
    // Eight hours after 9:00 is 17:00 on the same day, so the time of day has to count, not just
    // the date.
    add("evening", kDay.addSecs(8 * 3600));
    add("same instant 2", kDay.addDays(-3));
    QStringList names;
    // The result holds pointers to meets, so the list stays alive and unchanged while they are
    // read.
    for (const Meet* m : meetsNewestFirst(meets))
        names << m->name;
    EXPECT_EQ(names, QStringList({"evening", "morning", "same instant 1", "same instant 2"}));
}

TEST(CoachListOrders, SplitsByNumberAscending)
{
    // The numbers 3, 1, 2 differ from the positions, so returning the splits as stored would fail.
    std::vector<StopwatchSplit> splits(3);
    splits[0].splitNumber = 3;
    splits[1].splitNumber = 1;
    splits[2].splitNumber = 2;
    std::vector<qint64> numbers;
    for (const StopwatchSplit& s : splitsByNumber(splits))
        numbers.push_back(s.splitNumber);
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 2, 3}));
}

TEST(CoachListOrders, QualifiersByNameThenEvent)
{
    const struct {
        QString nameA, eventA, nameB, eventB;
        // The comparison is asked both ways round. For identical entries both answers must be
        // false, since standard sorting needs a strict order. Events compare as text, so "200
        // Individual Medley" comes before "50 Freestyle".
        bool aFirst, bFirst;
    } cases[] = {
        {"Lee, Ann", "100 Breaststroke", "Lee, Ann", "200 Individual Medley", true, false},
        {"Lee, Ann", "200 Individual Medley", "Lee, Ann", "50 Freestyle", true, false},
        // Case makes different names: the name decides, not the event.
        {"Lee, Ann", "50 Freestyle", "lee, Ann", "100 Breaststroke", true, false},
        // Canonically equal names: the events decide.
        {QStringLiteral("Ren\u00E9e"), "50 Freestyle", QStringLiteral("Rene\u0301e"), "100 Backstroke", false, true},
        {"Lee, Ann", "50 Freestyle", "Lee, Ann", "50 Freestyle", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ncaaQualifierBefore(c.nameA, c.eventA, c.nameB, c.eventB), c.aFirst) << c.eventA.toStdString();
        EXPECT_EQ(ncaaQualifierBefore(c.nameB, c.eventB, c.nameA, c.eventA), c.bFirst) << c.eventB.toStdString();
    }
}

} // namespace
} // namespace coach_list_orders_test
} // namespace qvl
